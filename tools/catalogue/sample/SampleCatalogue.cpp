/*
 * Fills a new SQLite file with an invented perfume catalogue derived from a seed and a number of
 * fragrances. writeSampleCatalogue opens a temporary file, lets a Generator fill it and moves the
 * result into place. The Generator's steps run in a fixed order, because later ones use the ids,
 * weights and pools that earlier ones left in its members. The steps share one random generator,
 * so adding, dropping or moving a draw changes the rows that follow it. Errors travel as text, and
 * an empty string means success.
 */
#include "tools/catalogue/sample/SampleCatalogue.h"

#include "store/CatalogueSchema.h"
#include "tools/catalogue/sample/SampleContent.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTime>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace kivo::sample {

namespace {

// A small, fast generator (SplitMix64) whose sequence is the same on every
// platform, so a seed always gives the same catalogue.
class Random {
public:
    // The XOR gives a seed of 0 a non-zero starting state.
    explicit Random(quint64 seed) : state_(seed ^ 0x6a09e667f3bcc909ULL) {}

    // The state grows by a fixed odd step and the output is a scrambled copy of it. Unsigned
    // overflow wraps by definition, and because the step is odd the state visits all 2^64 values
    // before it repeats.
    quint64 next()
    {
        quint64 z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, n); n must be positive.
    int below(int n) { return static_cast<int>(next() % static_cast<quint64>(n)); }
    // Both ends are included and hi must not be less than lo: between(2, 4) calls below(3) and
    // gives 2, 3 or 4.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The
    // result lies in [0, 1) and does not reach 1, which the table lookups scaled by unit() count
    // on.
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uses up one draw whatever p is, so changing a probability here does not by itself shift the
    // draws that follow.
    bool chance(double p) { return unit() < p; }
    // The span must not be empty, since below(0) would divide by zero. The result refers to the
    // table entry itself, not to a copy.
    template <typename T>
    const T& pick(std::span<const T> items)
    {
        return items[static_cast<size_t>(below(static_cast<int>(items.size())))];
    }

private:
    quint64 state_;
};

// One bound value of an insert: integer, real, text or NULL.
using Value = std::variant<std::monostate, qint64, double, QString>;

// A null pointer becomes SQL NULL, while "" stays an empty text.
Value text(const char* s) { return s == nullptr ? Value{} : Value{QString::fromUtf8(s)}; }
// Tests isNull, not isEmpty: a default QString(), as used for a name without translations, is
// stored as NULL.
Value text(const QString& s) { return s.isNull() ? Value{} : Value{s}; }
// Naming the type at the call widens an int to qint64, so the variant does not have to choose
// between its number types.
Value integer(qint64 v) { return Value{v}; }
Value real(double v) { return Value{v}; }

// A prepared insert that finalizes itself.
class Insert {
public:
    // A statement that cannot be prepared is not reported here. The message is kept, the statement
    // stays null and the first run() returns false, so callers need to check run() only.
    Insert(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) {
            error_ = QString::fromUtf8(sqlite3_errmsg(db));
            st_ = nullptr;
        }
    }
    // Finalizing a null statement does nothing, so this also suits a failed prepare. The inserts
    // are locals of the write steps, which means they are gone before the connection is closed.
    ~Insert() { sqlite3_finalize(st_); }
    // A copy would finalize the same statement twice.
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    // Binds the values by position and inserts one row. The list must follow the order of the
    // placeholders in the SQL; a placeholder left without a value is inserted as NULL, because the
    // bindings are cleared after each row.
    bool run(std::initializer_list<Value> values)
    {
        if (st_ == nullptr) {
            return false;
        }
        // SQLite numbers its parameters from 1.
        int index = 1;
        for (const Value& v : values) {
            if (const auto* i = std::get_if<qint64>(&v)) {
                sqlite3_bind_int64(st_, index, *i);
            } else if (const auto* d = std::get_if<double>(&v)) {
                sqlite3_bind_double(st_, index, *d);
            } else if (const auto* s = std::get_if<QString>(&v)) {
                const QByteArray utf8 = s->toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes. That is needed because utf8 is
                // destroyed at the end of this branch, before the statement is stepped.
                sqlite3_bind_text(st_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(st_, index);
            }
            ++index;
        }
        // An insert returns no rows, so SQLITE_DONE is the success code. It is kept in rc first,
        // since the statement must be reset for the next row whether the step worked or not.
        const int rc = sqlite3_step(st_);
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
        if (rc != SQLITE_DONE) {
            error_ = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st_)));
            return false;
        }
        return true;
    }
    const QString& error() const { return error_; }

private:
    sqlite3_stmt* st_ = nullptr;
    // Holds the message of the latest failure and is not cleared by a later success.
    // writeRecommendations relies on this to look for errors once per parent instead of after each
    // row.
    QString error_;
};

QString capitalised(QString word)
{
    if (!word.isEmpty()) {
        word[0] = word[0].toUpper();
    }
    return word;
}

// Compatibility decomposition splits "é" into "e" and a combining accent, and the accent is then
// dropped: "Élan" becomes "Elan".
QString withoutAccents(const QString& s)
{
    QString folded;
    const QString decomposed = s.normalized(QString::NormalizationForm_KD);
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing) {
            continue;
        }
        // The oe ligatures have no Unicode decomposition, so normalizing leaves them whole and
        // they are spelled out by hand.
        if (c == QChar(0x153)) {
            folded += QLatin1String("oe");
        } else if (c == QChar(0x152)) {
            folded += QLatin1String("OE");
        } else {
            folded += c;
        }
    }
    return folded;
}

// A pronunciation guide: syllables joined by "-", the stressed one in
// capitals, words separated by "&nbsp;" so a label never breaks inside a name.
QString phoneticFor(const QString& name)
{
    // "y" counts as a vowel. Accented vowels need no entry, because the word is folded to plain
    // lower case before it is compared.
    static const QString vowels = QStringLiteral("aeiouy");
    QStringList words;
    for (const QString& raw : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString word = withoutAccents(raw).toLower();
        QStringList syllables;
        QString current;
        int i = 0;
        // Each pass uses up at least one letter, so the loop ends. "Bergamote" splits into "ber",
        // "ga", "mo" and "te". A word without vowels is swallowed by the consonant loop and
        // becomes a single syllable.
        while (i < word.size()) {
            // Consonants, then a vowel group, make one syllable.
            while (i < word.size() && !vowels.contains(word[i])) {
                current += word[i++];
            }
            while (i < word.size() && vowels.contains(word[i])) {
                current += word[i++];
            }
            // One consonant before the next vowel starts the next syllable;
            // the others close this one.
            int consonants = 0;
            while (i + consonants < word.size() && !vowels.contains(word[i + consonants])) {
                ++consonants;
            }
            // When only consonants are left they all close this syllable, so no trailing syllable
            // without a vowel appears. Otherwise the last of them is left for the next one: "rg"
            // in "Bergamote" keeps "r" here and passes on "g".
            const bool last = i + consonants >= word.size();
            const int keep = last ? consonants : std::max(0, consonants - 1);
            current += word.mid(i, keep);
            i += keep;
            syllables.append(current);
            current.clear();
        }
        // A word made of combining marks alone folds to nothing; without this check the stress
        // index below would point into an empty list.
        if (syllables.isEmpty()) {
            continue;
        }
        // A final silent "e" ("-ne", "-se") belongs to the syllable before it.
        if (syllables.size() > 1 && syllables.last().size() <= 3 && syllables.last().endsWith(QLatin1Char('e')) &&
            !vowels.contains(syllables.last().front())) {
            // The tail has to be taken off first, so that last() then names the syllable before
            // it. "Bergamote" becomes "ber", "ga", "mote".
            const QString tail = syllables.takeLast();
            syllables.last() += tail;
        }
        // French-looking endings carry the stress at the end.
        const bool endStress = raw.endsWith(QLatin1String("elle")) || raw.endsWith(QLatin1String("ette")) ||
                               raw.endsWith(QChar(0xe9)) || raw.endsWith(QLatin1String("éra")) ||
                               raw.endsWith(QLatin1String("anthe"));
        // Counted after the silent "e" was merged, so the last index is the merged syllable:
        // "Estelle" gives "es-TELLE", while "Bergamote" is stressed at the start and gives
        // "BER-ga-mote".
        const qsizetype stressed = endStress ? syllables.size() - 1 : 0;
        syllables[stressed] = syllables[stressed].toUpper();
        words.append(syllables.join(QLatin1Char('-')));
    }
    return words.join(QStringLiteral("&nbsp;"));
}

// Wheel order of the family ids: neighbours on the wheel are related families.
constexpr int kWheelOrder[] = {0, 10, 13, 1, 2, 3, 4, 5, 6, 12, 7, 8, 11, 9};
// How common each family is among the fragrances, by family id.
constexpr int kFamilyWeight[] = {6, 10, 8, 8, 7, 7, 7, 4, 5, 6, 4, 7, 8, 7};

// The index selects both the pool in storiesByGroup_ and the sentences from storyMiddles. The
// comparison is case-sensitive, and a group other than the three named here gets 3.
int groupIndex(const char* group)
{
    const QString g = QString::fromLatin1(group);
    if (g == QLatin1String("Fresh")) {
        return 0;
    }
    if (g == QLatin1String("Floral")) {
        return 1;
    }
    if (g == QLatin1String("Oriental")) {
        return 2;
    }
    return 3;
}

// An unknown id falls back to the first family instead of failing, so the table must hold at least
// one entry.
const FamilyEntry& familyById(int id)
{
    for (const FamilyEntry& f : families()) {
        if (f.id == id) {
            return f;
        }
    }
    return families()[0];
}

// The probabilities of feminine and masculine (the rest is shared) by family.
std::pair<double, double> genderOdds(int familyId)
{
    switch (familyId) {
    case 1: case 2: case 13:
        // What the two numbers leave over is the share of shared fragrances: 1 - 0.75 - 0.05 =
        // 0.20 here.
        return {0.75, 0.05};
    case 3: case 4:
        return {0.65, 0.12};
    case 5:
        return {0.45, 0.30};
    case 6: case 12:
        return {0.20, 0.60};
    case 7: case 8: case 11:
        return {0.10, 0.72};
    default:
        // Covers families 0, 9 and 10, which leaves 0.25 for shared fragrances.
        return {0.35, 0.40};
    }
}

// What the fragrance step needs to know about a brand once its row is written. The entry at index
// i has the id i + 1.
struct BrandRow {
    qint64 id = 0;
    QString name;
    qint64 consolidatedId = 0;
    bool celebrity = false;
    // Overrides the family's gender odds: fragrances of such a brand are masculine.
    bool masculineLine = false;
    // Relative share of the fragrances this brand receives. The weights are not normalized; they
    // are summed into brandCumulative_.
    double weight = 1.0;
};

// Kept in memory after the insert, so the recommendation and list steps can compare fragrances
// without querying the database.
struct FragranceRow {
    qint64 id = 0;
    int brand = 0;  // index into the brands
    int familyId = 0;
    int genderId = 3;
    qint64 noteId = 0;  // main note (a note_consolidated id)
    // Text code of a row in the sub_note table, such as "Z" or "90".
    QString subNote;
    bool stocked = false;
    std::vector<int> noteIds;  // every consolidated note of the fragrance
    bool gourmand = false;
    bool earthy = false;
    bool fruityTop = false;
    bool powdery = false;
    double popularity = 0;
};

// Meant for a single run(): the member lists are filled as the steps proceed and are not cleared.
// The connection is borrowed, and closing it stays with the caller.
class Generator {
public:
    Generator(sqlite3* db, const SampleOptions& options) : db_(db), options_(options), rng_(options.seed) {}

    QString run();

private:
    // Takes several statements separated by semicolons and stops at the first that fails. SQLite
    // allocates the message, so it is copied into error_ and then released with sqlite3_free.
    bool exec(const char* sql)
    {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            error_ = QString::fromUtf8(message != nullptr ? message : "unknown SQLite error");
            sqlite3_free(message);
            return false;
        }
        return true;
    }
    // Passes the result through so that calls can be chained in a condition, and keeps the first
    // error message. The insert comes by reference, so its error is read after run() has finished.
    bool check(const Insert& insert, bool ok)
    {
        if (!ok && error_.isEmpty()) {
            error_ = insert.error();
        }
        return ok;
    }

    // A random moment, to the second, within maxDays before the catalogue's "now"; baseDate_ must
    // be set first. The product is computed as an int, which limits maxDays to 24855; the largest
    // value used here is 1000.
    double dateBefore(int maxDays)
    {
        return static_cast<double>(baseDate_ - static_cast<qint64>(rng_.below(maxDays * 86400)));
    }

    bool writeReferenceTables();
    bool writePeople();
    bool writeBrands();
    bool writeStories();
    bool writeFragrances();
    bool writeRecommendations();
    bool writeFamilyAndStyleLists();
    bool writeUpdateInfo();

    QString brandWord();
    int noteOfKind(NoteKind kind);
    std::vector<int> pickNotes(const NoteKind (&kinds)[3], int count, std::vector<int>& taken);

    sqlite3* db_;
    SampleOptions options_;
    Random rng_;
    QString error_;
    // The catalogue's "now" in seconds since the epoch, set at the start of run() before a date is
    // drawn.
    qint64 baseDate_ = 0;

    std::array<std::vector<int>, kNoteKindCount> notesByKind_;  // consolidated note ids
    // English note name to note id, used to tie each accord to its note.
    QHash<QString, int> noteIdByName_;
    std::vector<BrandRow> brands_;
    // Running sums of the brand weights, in the order of brands_. The last entry is the total.
    std::vector<double> brandCumulative_;
    // Story ids by the number that groupIndex gives a family's group.
    std::array<std::vector<qint64>, 4> storiesByGroup_;
    // In id order: the entry at index i has the id i + 1. The later steps pass these indexes
    // around and turn them into ids when they write.
    std::vector<FragranceRow> fragrances_;
    // Upper limits for the random ids in the link rows. writePeople sets them, so it has to run
    // before the brands and fragrances.
    int ownerCount_ = 0, supplierCount_ = 0, perfumerCount_ = 0, designerCount_ = 0;
};

QString Generator::run()
{
    // Fixed dates derived from the seed: the catalogue's "now" lies in a
    // window of a few weeks that the seed selects, never the clock.
    const QDateTime epoch(QDate(2026, 10, 1), QTime(9, 0), Qt::UTC);
    // The remainder picks one of 40 days: seed 45 gives 45 % 40 = 5, five days after the starting
    // date.
    baseDate_ = epoch.toSecsSinceEpoch() + static_cast<qint64>(options_.seed % 40) * 86400;

    if (!exec(catalogueSchemaSql()) || !exec("BEGIN")) {
        return error_;
    }
    // The chain stops at the first step that fails. Its order matters: brands need the owner
    // count, fragrances need notes, brands and stories, and the recommendations and lists need the
    // finished fragrances.
    const bool ok = writeReferenceTables() && writePeople() && writeBrands() && writeStories() && writeFragrances() &&
                    writeRecommendations() && writeFamilyAndStyleLists() && writeUpdateInfo();
    if (!ok) {
        exec("ROLLBACK");
        // The caller reads an empty string as success, so a failure without a message still has to
        // return some text.
        return error_.isEmpty() ? QStringLiteral("could not write the catalogue") : error_;
    }
    // Indexes for the lookups that the screens run on every tap.
    const bool indexed = exec(
        "CREATE INDEX fragrance_brand ON fragrance(brand_id);"
        "CREATE INDEX fragrance_note ON fragrance(note_id);"
        "CREATE INDEX fragrance_product ON fragrance(external_product_id);"
        "CREATE INDEX recommendation_parent ON recommendation(parent_fragrance_id);"
        "CREATE INDEX family_recommendation_family ON family_recommendation(family_id);"
        "CREATE INDEX style_recommendation_style ON style_recommendation(style_id);"
        "CREATE INDEX style_recommendation_fragrance ON style_recommendation(fragrance_id);"
        "CREATE INDEX pyramid_link_fragrance ON pyramid_fragrance_link(fragrance_id);"
        "CREATE INDEX pyramid_link_pyramid ON pyramid_fragrance_link(pyramid_id);"
        "CREATE INDEX accord_link_fragrance ON accord_fragrance_link(fragrance_id);"
        "CREATE INDEX accord_link_accord ON accord_fragrance_link(accord_id);"
        "CREATE INDEX note_link_note ON note_consolidated_fragrance_link(note_consolidated_id);"
        "CREATE INDEX note_link_fragrance ON note_consolidated_fragrance_link(fragrance_id);"
        "CREATE INDEX brand_consolidated ON brand(consolidated_brand_id);");
    // The indexes are created after the rows, which avoids updating them on each insert, and the
    // commit covers both.
    if (!indexed || !exec("COMMIT")) {
        return error_;
    }
    return {};
}

// The ids written here are relied on as plain numbers further down: genders 1 to 3, pyramid levels
// 1 to 3 and accord types 1 and 2.
bool Generator::writeReferenceTables()
{
    // No column names are given, here or in the other inserts, so the values must match the
    // schema's columns in number and order. A change to the schema has to be repeated in these
    // lists.
    Insert family(db_, "insert into family values (?,?,?,?,?,?,?,?)");
    for (const FamilyEntry& f : families()) {
        const QString description = QStringLiteral("%1 fragrances").arg(QString::fromUtf8(f.name.en));
        if (!check(family, family.run({integer(f.id), text(f.name.en), text(f.group), text(description), text(f.name.fr),
                                       text(f.name.nl), text(f.name.de), real(dateBefore(900))}))) {
            return false;
        }
    }
    Insert gender(db_, "insert into gender values (?,?,?)");
    const char* genders[] = {"Feminine", "Masculine", "Unisex"};
    // Gives 1 for feminine, 2 for masculine and 3 for unisex, the values genderId is compared with
    // in the later steps.
    for (int i = 0; i < 3; ++i) {
        if (!check(gender, gender.run({integer(i + 1), text(genders[i]), real(dateBefore(900))}))) {
            return false;
        }
    }
    Insert pyramidType(db_, "insert into pyramid_type values (?,?,?)");
    const char* levels[] = {"Top", "Middle", "Base"};
    for (int i = 0; i < 3; ++i) {
        if (!check(pyramidType, pyramidType.run({integer(i + 1), text(levels[i]), real(dateBefore(900))}))) {
            return false;
        }
    }
    Insert accordType(db_, "insert into accord_type values (?,?)");
    if (!check(accordType, accordType.run({integer(1), text("Main accord")})) ||
        !check(accordType, accordType.run({integer(2), text("Secondary accord")}))) {
        return false;
    }
    Insert style(db_, "insert into style values (?,?,?,?,?)");
    for (const StyleEntry& s : styles()) {
        if (!check(style, style.run({integer(s.id), text(s.name.en), text(s.name.fr), text(s.name.nl), text(s.name.de)}))) {
            return false;
        }
    }
    // Every ingredient is a consolidated note, a main note and a pyramid note
    // under the same id.
    Insert nc(db_, "insert into note_consolidated values (?,?,?,?,?,?)");
    Insert note(db_, "insert into note values (?,?,?,?,?,?,?)");
    Insert pyramid(db_, "insert into pyramid values (?,?,?,?)");
    // A note's id is its position in notes() counted from 1. writeFragrances turns an id back into
    // a position by subtracting 1, so the table must be read in the same order in both places.
    int id = 0;
    for (const NoteEntry& n : notes()) {
        ++id;
        // Drawn once, so the three rows of one ingredient carry the same date.
        const double modified = dateBefore(900);
        if (!check(nc, nc.run({integer(id), text(n.name.en), text(n.name.fr), text(n.name.nl), text(n.name.de), real(modified)})) ||
            !check(note, note.run({integer(id), text(n.name.en), text(n.name.fr), text(n.name.nl), text(n.name.de), integer(id),
                                   real(modified)})) ||
            !check(pyramid, pyramid.run({integer(id), text(n.name.en), real(modified), integer(id)}))) {
            return false;
        }
        notesByKind_[static_cast<size_t>(n.kind)].push_back(id);
        noteIdByName_.insert(QString::fromUtf8(n.name.en), id);
    }
    Insert accord(db_, "insert into accord values (?,?,?,?)");
    // Accord ids are likewise positions in accords() counted from 1, and writeFragrances counts on
    // that too.
    id = 0;
    for (const AccordEntry& a : accords()) {
        ++id;
        // The accord's note must be spelled exactly like an English name in notes(); a name that
        // is not found gives 0, which is no note's id.
        if (!check(accord, accord.run({integer(id), text(a.name), real(dateBefore(900)),
                                       integer(noteIdByName_.value(QString::fromUtf8(a.note)))}))) {
            return false;
        }
    }
    Insert subNote(db_, "insert into sub_note values (?,?,?)");
    // writeFragrances assigns these same codes, so a change to a code has to be made in both
    // places.
    const std::pair<const char*, const char*> subNotes[] = {
        {"A", "Light"}, {"B", "Rich"}, {"Y", "Fresh"}, {"Z", "Gourmand"}, {"1", "Aquatic"}, {"90", "Smoky"},
    };
    for (const auto& [code, label] : subNotes) {
        if (!check(subNote, subNote.run({text(code), text(label), real(dateBefore(900))}))) {
            return false;
        }
    }
    return true;
}

// Joins three picks into one word without capitals being applied; the callers pass the result
// through capitalised().
QString Generator::brandWord()
{
    return rng_.pick(brandOnsets()) + QString::fromUtf8(rng_.pick(brandVowels())) +
           QString::fromUtf8(rng_.pick(brandEndings()));
}

// Writes the people and companies that brands and fragrances link to. Names may repeat, because
// the rows are told apart by id alone.
bool Generator::writePeople()
{
    Insert owner(db_, "insert into owner values (?,?,?,?)");
    Insert supplier(db_, "insert into supplier values (?,?,?,?)");
    Insert designer(db_, "insert into bottle_designer values (?,?,?,?)");
    Insert perfumer(db_, "insert into perfumer values (?,?,?)");
    // Turns a name into the part that replaces %1 in an address: "Élan Beauty Group" becomes
    // "elan-beauty-group".
    auto slug = [](const QString& name) {
        return withoutAccents(name).toLower().replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char('&'));
    };
    // Owners, suppliers and bottle designers: an id, a made-up name, a web address from that name, a date.
    auto writeCompanies = [&](Insert& insert, int count, const auto& makeName, const char* address) {
        for (int i = 1; i <= count; ++i) {
            // The name is made before the row is built, so its draws come ahead of the draw for
            // the date.
            const QString name = makeName();
            if (!check(insert, insert.run({integer(i), text(name), text(QString::fromLatin1(address).arg(slug(name))),
                                           real(dateBefore(900))}))) {
                return false;
            }
        }
        return true;
    };
    // Returns a name maker for writeCompanies to call once per row. It keeps only the pointer to
    // kind, which is fine for the string literals passed here because they last as long as the
    // program.
    auto company = [this](const char* kind) {
        return [this, kind] { return capitalised(brandWord()) + QString::fromLatin1(kind); };
    };
    auto person = [this] {
        return QString::fromUtf8(rng_.pick(firstNames())) + QLatin1Char(' ') + capitalised(brandWord());
    };
    ownerCount_ = 12;
    supplierCount_ = 8;
    designerCount_ = 15;
    if (!writeCompanies(owner, ownerCount_, company(" Beauty Group"), "https://www.%1.example") ||
        !writeCompanies(supplier, supplierCount_, company(" Aromatics"), "https://www.%1.example") ||
        !writeCompanies(designer, designerCount_, person, "https://studio.%1.example")) {
        return false;
    }
    perfumerCount_ = 40;
    for (int i = 1; i <= perfumerCount_; ++i) {
        const QString name = person();
        if (!check(perfumer, perfumer.run({integer(i), text(name), real(dateBefore(900))}))) {
            return false;
        }
    }
    return true;
}

// Creates brand groups and, under each, one or more brand lines. The group's name is itself the
// first line, so each group has at least one brand.
bool Generator::writeBrands()
{
    Insert consolidated(db_, "insert into consolidated_brand values (?,?)");
    Insert brand(db_, "insert into brand values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // One group per 14 fragrances, but at least 40: 240 fragrances give 17 and so 40 groups, while
    // 1400 give 100.
    const int groups = std::max(40, options_.fragrances / 14);
    QSet<QString> used;
    qint64 brandId = 0;
    for (int g = 1; g <= groups; ++g) {
        enum Flag { Niche, Selective, Mass, Masstige, DirectRetail, Artist, Automobile, Celebrity, FashionDesigner,
                    FashionRetailer, Luxury, Sporty, FlagCount };
        std::array<int, FlagCount> flags{};
        QString name;
        // The empty name makes the first pass run. After that a name is redrawn while it is
        // already in use, with 50 attempts as the limit so that the loop ends even when the
        // material runs out.
        for (int attempt = 0; attempt < 50 && (name.isEmpty() || used.contains(name)); ++attempt) {
            // One draw chooses the kind of brand through rising limits, so a kind's share is the
            // distance to the limit before it: the "Maison" names lie between 0.20 and 0.32 and
            // make up 12 percent.
            const double r = rng_.unit();
            // Clears what a rejected attempt set; otherwise its flags would remain on a brand of
            // another kind.
            flags = {};
            if (r < 0.08) {
                name = QString::fromUtf8(rng_.pick(firstNames())) + QLatin1Char(' ') + capitalised(brandWord());
                flags[Celebrity] = 1;
                flags[rng_.chance(0.5) ? Mass : Masstige] = 1;
            } else if (r < 0.20) {
                name = QString::fromUtf8(rng_.pick(firstNames())) + QLatin1Char(' ') + capitalised(brandWord());
                flags[FashionDesigner] = 1;
                flags[rng_.chance(0.5) ? Selective : Luxury] = 1;
            } else if (r < 0.32) {
                name = QStringLiteral("Maison ") + capitalised(brandWord());
                flags[Niche] = 1;
                flags[Luxury] = 1;
            } else if (r < 0.38) {
                name = QStringLiteral("Atelier ") + capitalised(brandWord());
                flags[Niche] = 1;
            } else if (r < 0.50) {
                name = capitalised(brandWord()) + QStringLiteral(" Parfums");
                flags[Selective] = 1;
            } else if (r < 0.55) {
                name = capitalised(brandWord()) + QStringLiteral(" & ") + capitalised(brandWord());
                flags[Niche] = 1;
            } else if (r < 0.57) {
                name = capitalised(brandWord()) + QStringLiteral(" Motors");
                flags[Automobile] = 1;
                flags[Sporty] = 1;
            } else if (r < 0.59) {
                name = QStringLiteral("Studio ") + capitalised(brandWord());
                flags[Artist] = 1;
            } else {
                name = capitalised(brandWord());
                const int kind = rng_.below(5);
                flags[kind == 0 ? Mass : kind == 1 ? Masstige : kind == 2 ? FashionRetailer : kind == 3 ? DirectRetail : Selective] = 1;
                if (rng_.chance(0.15)) {
                    flags[Sporty] = 1;
                }
            }
        }
        used.insert(name);
        if (!check(consolidated, consolidated.run({integer(g), text(name)}))) {
            return false;
        }
        // Popular groups have more lines and more fragrances.
        const double weight = 1.0 / std::pow(static_cast<double>(rng_.between(1, groups)), 0.55);
        QStringList lines{name};
        if (!flags[Celebrity] && rng_.chance(0.28)) {
            // A second pick that repeats the first is dropped, so two draws may still add just one
            // line.
            const int count = rng_.between(1, 2);
            for (int l = 0; l < count; ++l) {
                const QString line = name + QLatin1Char(' ') + QString::fromUtf8(rng_.pick(lineSuffixes()).en);
                if (!lines.contains(line)) {
                    lines.append(line);
                }
            }
        }
        for (const QString& lineName : lines) {
            BrandRow row;
            row.id = ++brandId;
            row.name = lineName;
            row.consolidatedId = g;
            row.celebrity = flags[Celebrity] != 0;
            // The leading space matters: it matches "Homme" as a separate last word and not the
            // end of a longer one.
            row.masculineLine = lineName.endsWith(QLatin1String(" Homme"));
            // Side lines get 0.4 of the group's weight, so the main line receives more of the
            // fragrances.
            row.weight = weight * (lineName == name ? 1.0 : 0.4);
            brands_.push_back(row);
            // A braced list is evaluated from left to right, so the owner is drawn before the
            // date. Swapping those two entries would change the catalogue for a given seed.
            if (!check(brand, brand.run({integer(row.id), text(lineName), integer(flags[Niche]), integer(flags[Selective]),
                                         integer(flags[Mass]), integer(flags[Masstige]), integer(flags[DirectRetail]),
                                         integer(flags[Artist]), integer(flags[Automobile]), integer(flags[Celebrity]),
                                         integer(flags[FashionDesigner]), integer(flags[FashionRetailer]),
                                         integer(flags[Luxury]), integer(flags[Sporty]), integer(rng_.between(1, ownerCount_)),
                                         real(dateBefore(700)), text(searchText({lineName})), integer(g)}))) {
                return false;
            }
        }
    }
    // Turns the weights into running sums for the brand pick: weights 1.0, 0.4 and 0.5 become 1.0,
    // 1.4 and 1.9.
    double total = 0;
    for (const BrandRow& b : brands_) {
        total += b.weight;
        brandCumulative_.push_back(total);
    }
    return true;
}

bool Generator::writeStories()
{
    // A few hundred stories, a quarter per family group, each a distinct
    // combination of an opening, a character sentence and a closing.
    Insert story(db_, "insert into story values (?,?,?,?,?,?)");
    // One story per 25 fragrances for each group, held between 20 and 120: 240 fragrances give 9
    // and so 20 stories, while 1000 give 40.
    const int perGroup = std::clamp(options_.fragrances / 25, 20, 120);
    qint64 id = 0;
    for (int group = 0; group < 4; ++group) {
        QSet<int> usedCombos;
        const auto openings = storyOpenings();
        const auto middles = storyMiddles(group);
        const auto closings = storyClosings();
        const int combos = static_cast<int>(openings.size() * middles.size() * closings.size());
        // The limit of combos matters: asking for more stories than there are combinations would
        // keep the redraw loop below running forever.
        for (int n = 0; n < std::min(perGroup, combos); ++n) {
            int combo = 0;
            do {
                combo = rng_.below(combos);
            } while (usedCombos.contains(combo));
            usedCombos.insert(combo);
            // One number encodes the three choices. With 3 openings and 4 middles, combo 17 means
            // opening 17 % 3 = 2, middle (17 / 3) % 4 = 1 and closing 17 / 12 = 1. Distinct
            // numbers therefore give distinct combinations.
            const Text4& a = openings[static_cast<size_t>(combo % static_cast<int>(openings.size()))];
            const Text4& b = middles[static_cast<size_t>((combo / static_cast<int>(openings.size())) % static_cast<int>(middles.size()))];
            const Text4& c = closings[static_cast<size_t>(combo / static_cast<int>(openings.size() * middles.size()))];
            auto join = [](const char* x, const char* y, const char* z) {
                return QString::fromUtf8(x) + QLatin1Char(' ') + QString::fromUtf8(y) + QLatin1Char(' ') + QString::fromUtf8(z);
            };
            ++id;
            // The same three entries are used in each language, so the four texts are translations
            // of one story.
            if (!check(story, story.run({integer(id), text(join(a.en, b.en, c.en)), text(join(a.fr, b.fr, c.fr)),
                                         text(join(a.nl, b.nl, c.nl)), text(join(a.de, b.de, c.de)), real(dateBefore(700))}))) {
                return false;
            }
            storiesByGroup_[static_cast<size_t>(group)].push_back(id);
        }
    }
    return true;
}

// The kind must have at least one note in notes(), since drawing from an empty pool would divide
// by zero.
int Generator::noteOfKind(NoteKind kind)
{
    const auto& pool = notesByKind_[static_cast<size_t>(kind)];
    return pool[static_cast<size_t>(rng_.below(static_cast<int>(pool.size())))];
}

// Picks up to count notes that are not yet in taken, and adds them to it. Passing the same list
// for the three levels keeps a note from appearing twice in one pyramid. After 40 attempts it
// settles for fewer notes.
std::vector<int> Generator::pickNotes(const NoteKind (&kinds)[3], int count, std::vector<int>& taken)
{
    std::vector<int> picked;
    for (int attempt = 0; static_cast<int>(picked.size()) < count && attempt < 40; ++attempt) {
        const double r = rng_.unit();
        // The first kind is used in 55 percent of the draws, the second in 30 and the third in 15:
        // r = 0.6 selects kinds[1].
        const NoteKind kind = kinds[r < 0.55 ? 0 : r < 0.85 ? 1 : 2];
        const int note = noteOfKind(kind);
        if (std::find(taken.begin(), taken.end(), note) == taken.end()) {
            taken.push_back(note);
            picked.push_back(note);
        }
    }
    return picked;
}

bool Generator::writeFragrances()
{
    Insert fragrance(db_, "insert into fragrance values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    Insert pyramidLink(db_, "insert into pyramid_fragrance_link values (?,?,?,?,?,?,?)");
    Insert accordLink(db_, "insert into accord_fragrance_link values (?,?,?,?,?,?,?)");
    Insert noteLink(db_, "insert into note_consolidated_fragrance_link values (?,?)");
    Insert supplierLink(db_, "insert into supplier_fragrance_link values (?,?,?)");
    Insert perfumerLink(db_, "insert into perfumer_fragrance_link values (?,?,?)");
    Insert designerLink(db_, "insert into bottle_designer_fragrance_link values (?,?,?)");
    Insert direction(db_, "insert into creative_direction values (?,?,?)");

    // Summed from the table, so the weights can be edited without keeping a separate total in
    // step. They add up to 94 now, which gives family 1 a share of 10 in 94.
    int familyWeightTotal = 0;
    for (int w : kFamilyWeight) {
        familyWeightTotal += w;
    }
    // Shop product codes: a seeded permutation, so codes do not follow the ids.
    std::vector<int> codes(static_cast<size_t>(options_.fragrances));
    for (int i = 0; i < options_.fragrances; ++i) {
        codes[static_cast<size_t>(i)] = i;
    }
    // A Fisher-Yates shuffle: each position from the end swaps with itself or an earlier one, so
    // each number still occurs exactly once.
    for (int i = options_.fragrances - 1; i > 0; --i) {
        std::swap(codes[static_cast<size_t>(i)], codes[static_cast<size_t>(rng_.below(i + 1))]);
    }
    QSet<QString> namesInUse;  // brand id + name
    const auto accordList = accords();

    for (int index = 0; index < options_.fragrances; ++index) {
        FragranceRow row;
        row.id = index + 1;
        // Scales the draw to the sum of the weights. With running sums of 1.0, 1.4 and 1.9, a pick
        // of 1.2 finds 1.4 as the first sum not below it and so the second brand.
        const double brandPick = rng_.unit() * brandCumulative_.back();
        row.brand = static_cast<int>(std::lower_bound(brandCumulative_.begin(), brandCumulative_.end(), brandPick) -
                                     brandCumulative_.begin());
        // Keeps the index inside brands_ even if the search ends past the last sum.
        row.brand = std::min(row.brand, static_cast<int>(brands_.size()) - 1);
        const BrandRow& brand = brands_[static_cast<size_t>(row.brand)];

        int familyPick = rng_.below(familyWeightTotal);
        row.familyId = 0;
        // Walks through the weights until the pick falls inside one: 20 - 6 - 10 = 4, which is
        // below the 8 of family 2. The pick is less than the total, so the walk stops within the
        // table.
        while (familyPick >= kFamilyWeight[row.familyId]) {
            familyPick -= kFamilyWeight[row.familyId];
            ++row.familyId;
        }
        const FamilyEntry& family = familyById(row.familyId);
        const auto [feminine, masculine] = genderOdds(row.familyId);
        const double g = rng_.unit();
        // A masculine line decides first. Otherwise one draw is compared with the running odds: in
        // family 1, 0.70 is feminine, 0.77 masculine and 0.90 shared.
        row.genderId = brand.masculineLine ? 2 : g < feminine ? 1 : g < feminine + masculine ? 2 : 3;

        // Name: a translatable phrase or an invented word, sometimes with an edition.
        QString en, fr, nl, de;
        // Names are unique across the catalogue where the material allows,
        // and always unique within a brand.
        for (int attempt = 0; attempt < 40; ++attempt) {
            const bool edition = rng_.chance(0.45);
            // Null means that the name has no edition, and add() then returns the base alone.
            const Text4* suffix = edition ? &rng_.pick(editionSuffixes()) : nullptr;
            // The pointer to member selects the language, so a base and its edition suffix come
            // from the same one.
            auto add = [suffix](const char* base, const char* Text4::*lang) {
                QString s = QString::fromUtf8(base);
                if (suffix != nullptr) {
                    s += QLatin1Char(' ') + QString::fromUtf8(suffix->*lang);
                }
                return s;
            };
            if (rng_.chance(0.62)) {
                const Text4& phrase = rng_.pick(namePhrases());
                en = add(phrase.en, &Text4::en);
                fr = add(phrase.fr, &Text4::fr);
                nl = add(phrase.nl, &Text4::nl);
                de = add(phrase.de, &Text4::de);
            } else {
                const QString word = QString::fromUtf8(rng_.pick(nameSyllables())) + QString::fromUtf8(rng_.pick(nameEndings()));
                en = word;
                if (suffix != nullptr) {
                    en += QLatin1Char(' ') + QString::fromUtf8(suffix->en);
                }
                // An invented word has no translations. The null strings are stored as NULL and
                // left out of the search text.
                fr = nl = de = QString();
            }
            const bool usedInBrand = namesInUse.contains(QString::number(brand.id) + QLatin1Char('/') + en);
            // In the first 30 attempts the name has to be new to the whole catalogue. From then on
            // it is enough that this brand has not used it yet.
            if (!namesInUse.contains(en) || (attempt >= 30 && !usedInBrand)) {
                break;
            }
        }
        // The bare name serves the check across the catalogue, and the key with the brand id in
        // front serves the check within the brand.
        namesInUse.insert(en);
        namesInUse.insert(QString::number(brand.id) + QLatin1Char('/') + en);

        // Notes: a pyramid for most, accords for the rest.
        const bool showNotes = rng_.chance(0.78);
        // The notes of this fragrance, whichever way they were chosen. They become noteIds and the
        // rows of the consolidated note links.
        std::vector<int> taken;
        std::vector<std::pair<int, int>> pyramid;  // (level, note)
        std::vector<int> accordIds;
        if (showNotes) {
            const NoteKind(*levels[3])[3] = {&family.top, &family.middle, &family.base};
            for (int level = 0; level < 3; ++level) {
                for (int note : pickNotes(*levels[level], rng_.between(2, 4), taken)) {
                    pyramid.emplace_back(level + 1, note);
                }
            }
            // The first middle note is the main note. If no middle note was found, the first of
            // the pyramid stands in; there is one, because nothing is taken yet when the top level
            // is drawn.
            const auto middle = std::find_if(pyramid.begin(), pyramid.end(), [](const auto& p) { return p.first == 2; });
            row.noteId = middle != pyramid.end() ? middle->second : pyramid.front().second;
        } else {
            const int count = rng_.between(3, 5);
            // The first 3 to 5 entries are used, in this order. The leading middle kind therefore
            // supplies the accord that is marked as dominant, as long as an accord of that kind
            // exists.
            const NoteKind kinds[] = {family.middle[0], family.top[0], family.base[0], family.middle[1], family.base[1]};
            for (int k = 0; k < count; ++k) {
                std::vector<int> candidates;
                for (int a = 0; a < static_cast<int>(accordList.size()); ++a) {
                    if (accordList[static_cast<size_t>(a)].kind == kinds[k] &&
                        std::find(accordIds.begin(), accordIds.end(), a + 1) == accordIds.end()) {
                        candidates.push_back(a + 1);
                    }
                }
                if (!candidates.empty()) {
                    accordIds.push_back(candidates[static_cast<size_t>(rng_.below(static_cast<int>(candidates.size())))]);
                }
            }
            // When the accord table has none of the family's kinds, a random accord ensures that
            // taken.front() below has an element.
            if (accordIds.empty()) {
                accordIds.push_back(rng_.between(1, static_cast<int>(accordList.size())));
            }
            for (int a : accordIds) {
                // Adds one note per accord in the same order, so taken[a] belongs to accordIds[a]
                // when the links are written.
                taken.push_back(noteIdByName_.value(QString::fromUtf8(accordList[static_cast<size_t>(a - 1)].note)));
            }
            row.noteId = taken.front();
        }
        row.noteIds = taken;
        const auto notesList = notes();
        auto kindOf = [&notesList](int noteId) { return notesList[static_cast<size_t>(noteId - 1)].kind; };
        bool aquatic = false, smoky = false, citrusTop = false;
        for (int n : taken) {
            const NoteKind k = kindOf(n);
            row.gourmand |= k == NoteKind::Gourmand;
            row.earthy |= k == NoteKind::Moss;
            row.powdery |= k == NoteKind::Powder;
            aquatic |= k == NoteKind::Aquatic;
            smoky |= k == NoteKind::Leather;
        }
        // The pyramid starts with its top level, so its first note decides how the fragrance
        // opens. Fragrances with accords have no pyramid and keep both flags false.
        if (!pyramid.empty()) {
            citrusTop = kindOf(pyramid.front().second) == NoteKind::Citrus;
            row.fruityTop = kindOf(pyramid.front().second) == NoteKind::Fruit;
        }
        // The first match wins: a fragrance with a gourmand note and a citrus opening gets "Z",
        // not "Y". The last line draws at random when none of the traits applies.
        row.subNote = row.gourmand ? QStringLiteral("Z")
                    : citrusTop ? QStringLiteral("Y")
                    : aquatic ? QStringLiteral("1")
                    : smoky ? QStringLiteral("90")
                    : rng_.chance(0.5) ? QStringLiteral("A") : QStringLiteral("B");

        // Markers and stock.
        const bool isNew = rng_.chance(0.04);
        // The exponent pulls the draws toward recent years: 0.5 to the power 1.8 is about 0.287,
        // times 38 is 10.9, so the median fragrance is 10 years older than the latest year used
        // for those that are not new.
        const int year = isNew ? 2026 : 2025 - static_cast<int>(std::floor(38.0 * std::pow(rng_.unit(), 1.8)));
        const bool discontinued = !isNew && rng_.chance(0.05);
        const bool limited = rng_.chance(0.03);
        row.stocked = discontinued ? rng_.chance(0.15) : isNew ? rng_.chance(0.9) : rng_.chance(0.61);
        // The draw is made for stocked fragrances only, so an unstocked one cannot be marked as
        // online only.
        const bool onlineOnly = row.stocked && rng_.chance(0.04);
        // Ranks the fragrances within their family later. Being stocked adds 0.5 and being new
        // 0.3, so these lift a fragrance without fully deciding its place.
        row.popularity = rng_.unit() + (row.stocked ? 0.5 : 0.0) + (isNew ? 0.3 : 0.0);

        const int groupIdx = groupIndex(family.group);
        const auto& storyPool = storiesByGroup_[static_cast<size_t>(groupIdx)];
        // Story ids start at 1, so the 0 given to about 3 percent of the fragrances refers to no
        // story.
        const qint64 storyId = rng_.chance(0.03) ? 0 : storyPool[static_cast<size_t>(rng_.below(static_cast<int>(storyPool.size())))];
        const QString phonetic = rng_.chance(0.85) ? phoneticFor(en) : QString();
        QStringList searchNames{en};
        for (const QString& t : {fr, nl, de}) {
            if (!t.isNull()) {
                searchNames.append(t);
            }
        }
        // The shuffled number is unique, and so is the code made from it. Codes lie 7 apart:
        // number 5 gives 100035.
        const QString productCode = QString::number(100000 + codes[static_cast<size_t>(index)] * 7);
        const double modified = dateBefore(1000);
        // The entries must keep the order of the table's columns; the bare Value{} entries are
        // columns left NULL. A sub-family id is ten times the family id plus 1 to 3, so family 4
        // has 41 to 43.
        if (!check(fragrance,
                   fragrance.run({integer(row.id), text(en), text(phonetic), integer(brand.id), text(brand.name),
                                  integer(row.genderId), integer(row.familyId), integer(row.familyId * 10 + rng_.between(1, 3)),
                                  integer(row.noteId), text(row.subNote), text(rng_.pick(salesbites())),
                                  text(rng_.pick(countries())), integer(rng_.between(1, 12)), integer(year), Value{},
                                  text(largeImageName(row.id)), text(mediumImageName(row.id)), Value{},
                                  text(searchText(searchNames)), text(searchText({brand.name})), integer(showNotes ? 1 : 0),
                                  integer(storyId), integer(limited ? 1 : 0), integer(discontinued ? 1 : 0), real(modified),
                                  integer(row.stocked ? 1 : 0), text(productCode), text(fr), text(nl), integer(isNew ? 1 : 0),
                                  integer(onlineOnly ? 1 : 0), text(de)}))) {
            return false;
        }
        for (size_t p = 0; p < pyramid.size(); ++p) {
            // The pyramid is grouped by level, so a change of level marks the first note of the
            // next one. One note per level is dominant.
            const bool dominant = p == 0 || pyramid[p].first != pyramid[p - 1].first;
            // The note appears twice because its pyramid id and its consolidated id are the same
            // number.
            if (!check(pyramidLink, pyramidLink.run({integer(pyramid[p].second), integer(pyramid[p].first), integer(row.id),
                                                     integer(dominant ? 1 : 0), integer(rng_.chance(0.3) ? 1 : 0),
                                                     real(modified), integer(pyramid[p].second)}))) {
                return false;
            }
        }
        for (size_t a = 0; a < accordIds.size(); ++a) {
            const int accordId = accordIds[a];
            // The first two accords are main accords (type 1) and the others secondary (type 2);
            // only the first is dominant.
            if (!check(accordLink, accordLink.run({integer(row.id), integer(accordId), integer(a < 2 ? 1 : 2),
                                                   integer(a == 0 ? 1 : 0), integer(rng_.chance(0.3) ? 1 : 0), real(modified),
                                                   integer(taken[a])}))) {
                return false;
            }
        }
        for (int n : taken) {
            if (!check(noteLink, noteLink.run({integer(n), integer(row.id)}))) {
                return false;
            }
        }
        if (!check(supplierLink, supplierLink.run({integer(rng_.between(1, supplierCount_)), integer(row.id), real(modified)})) ||
            !check(perfumerLink, perfumerLink.run({integer(rng_.between(1, perfumerCount_)), integer(row.id), real(modified)}))) {
            return false;
        }
        // The chance comes first, so the insert is attempted for one fragrance in five, and
        // skipping it does not count as a failure.
        if (rng_.chance(0.2) &&
            !check(perfumerLink, perfumerLink.run({integer(rng_.between(1, perfumerCount_)), integer(row.id), real(modified)}))) {
            return false;
        }
        if (rng_.chance(0.5) &&
            !check(designerLink, designerLink.run({integer(row.id), integer(rng_.between(1, designerCount_)), real(modified)}))) {
            return false;
        }
        if (rng_.chance(0.2)) {
            const QString text2 = QStringLiteral("A %1 %2 composition for %3.")
                                      .arg(rng_.chance(0.5) ? QStringLiteral("luminous") : QStringLiteral("warm"),
                                           QString::fromUtf8(family.name.en).toLower(),
                                           row.genderId == 1 ? QStringLiteral("her") : row.genderId == 2 ? QStringLiteral("him")
                                                                                                          : QStringLiteral("everyone"));
            if (!check(direction, direction.run({integer(row.id), text(text2), real(modified)}))) {
                return false;
            }
        }
        fragrances_.push_back(std::move(row));
    }
    return true;
}

// Writes a list of recommendations for each fragrance and each of the two genders. Each list is
// filled in four rounds: same family, neighbouring families, same main note, then anything for
// that gender.
bool Generator::writeRecommendations()
{
    // Candidate pools: by family and by the gender a recommendation serves
    // (1 for her, 2 for him; shared fragrances serve both).
    std::array<std::array<std::vector<int>, 2>, 14> byFamily;
    // Keyed by main note. Like the other pools it holds indexes into fragrances_, not ids.
    QHash<qint64, std::array<std::vector<int>, 2>> byNote;
    std::array<std::vector<int>, 2> everyone;
    for (int i = 0; i < static_cast<int>(fragrances_.size()); ++i) {
        const FragranceRow& f = fragrances_[static_cast<size_t>(i)];
        for (int t = 0; t < 2; ++t) {
            // t is 0 or 1 and stands for gender 1 or 2. A shared fragrance enters the pools of
            // both.
            if (f.genderId == 3 || f.genderId == t + 1) {
                byFamily[static_cast<size_t>(f.familyId)][static_cast<size_t>(t)].push_back(i);
                byNote[f.noteId][static_cast<size_t>(t)].push_back(i);
                everyone[static_cast<size_t>(t)].push_back(i);
            }
        }
    }
    auto wheelNeighbours = [](int familyId) {
        int place = 0;
        // Ends because each family id from 0 to 13 occurs in kWheelOrder; a new family must be
        // added there as well.
        while (kWheelOrder[place] != familyId) {
            ++place;
        }
        // Adding 13 steps back by one without going negative. Family 0 at place 0 gets 9 from
        // place 13 and 10 from place 1.
        return std::pair<int, int>{kWheelOrder[(place + 13) % 14], kWheelOrder[(place + 1) % 14]};
    };
    auto shared = [](const FragranceRow& a, const FragranceRow& b) {
        int n = 0;
        for (int x : a.noteIds) {
            n += std::find(b.noteIds.begin(), b.noteIds.end(), x) != b.noteIds.end() ? 1 : 0;
        }
        return n;
    };

    Insert insert(db_, "insert into recommendation values (?,?,?,?,?,?,?,?)");
    for (int p = 0; p < static_cast<int>(fragrances_.size()); ++p) {
        const FragranceRow& parent = fragrances_[static_cast<size_t>(p)];
        const auto [left, right] = wheelNeighbours(parent.familyId);
        for (int t = 0; t < 2; ++t) {
            const int gender = t + 1;
            const bool ownGender = parent.genderId == gender || parent.genderId == 3;
            // A shared fragrance gets 6 for each gender. Others get 8 for their own gender and 5
            // for the other.
            const int wanted = parent.genderId == 3 ? 6 : ownGender ? 8 : 5;
            // Starts empty for each gender, so one fragrance may be recommended in both lists but
            // not twice in the same one.
            std::vector<int> chosen;
            // Draws up to `count` of the best of a random sample of `pool`:
            // shared notes count most, stocked fragrances are preferred.
            auto draw = [&](const std::vector<int>& pool, int count, int line) {
                if (pool.empty()) {
                    return;
                }
                std::vector<std::pair<double, int>> scored;
                // Draws with replacement, twice the pool's size but at most 28 times: a pool of 5
                // is sampled 10 times. Repeats are skipped, so fewer candidates may remain.
                const int samples = std::min<int>(28, static_cast<int>(pool.size()) * 2);
                for (int s = 0; s < samples; ++s) {
                    const int c = pool[static_cast<size_t>(rng_.below(static_cast<int>(pool.size())))];
                    // Leaves out the parent itself, what an earlier round has chosen and what this
                    // round has already scored.
                    if (c == p || std::find(chosen.begin(), chosen.end(), c) != chosen.end() ||
                        std::any_of(scored.begin(), scored.end(), [c](const auto& e) { return e.second == c; })) {
                        continue;
                    }
                    const FragranceRow& cand = fragrances_[static_cast<size_t>(c)];
                    // Being stocked (2.5) outweighs one shared note (1.5) but not two (3.0). The
                    // random part stays below 1, so it varies the order without cancelling a
                    // shared note.
                    scored.emplace_back(shared(parent, cand) * 1.5 + (cand.stocked ? 2.5 : 0.0) + rng_.unit(), c);
                }
                // Highest score first. Equal scores are ordered by index, so the result does not
                // depend on how std::sort treats ties.
                std::sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
                    return a.first != b.first ? a.first > b.first : a.second < b.second;
                });
                int priority = 1;
                for (const auto& [score, c] : scored) {
                    // A count of zero or less, which happens when earlier rounds filled the list,
                    // adds nothing.
                    if (count-- <= 0) {
                        break;
                    }
                    chosen.push_back(c);
                    const FragranceRow& r = fragrances_[static_cast<size_t>(c)];
                    // The codes "1" and "90" keep their number, while a letter code such as "Z"
                    // converts to 0.
                    const qint64 subNote = r.subNote.toLongLong();
                    // The result is not tested here, inside the lambda; a failure stays in the
                    // insert's error and is picked up after both genders are done.
                    insert.run({integer(parent.id), integer(r.id), integer(r.familyId), integer(r.noteId), integer(subNote),
                                integer(line), integer(priority++), integer(gender)});
                }
            };
            // Half of the list comes from the same family, two thirds of the rest from the
            // neighbours, and the remainder from the main note: 8 splits into 4, 2 and 2. What one
            // round cannot supply is passed on to the next.
            const int sameFamily = wanted / 2;
            draw(byFamily[static_cast<size_t>(parent.familyId)][static_cast<size_t>(t)], sameFamily, 1);
            // A copy, because the right neighbour's pool is appended and byFamily must stay as it
            // is for the other parents.
            std::vector<int> near = byFamily[static_cast<size_t>(left)][static_cast<size_t>(t)];
            const auto& nearRight = byFamily[static_cast<size_t>(right)][static_cast<size_t>(t)];
            near.insert(near.end(), nearRight.begin(), nearRight.end());
            draw(near, (wanted - static_cast<int>(chosen.size())) * 2 / 3, 2);
            // A note without an entry yields empty pools, which draw() ignores. The copy returned
            // by value() lasts until the call ends, so the reference to it holds.
            draw(byNote.value(parent.noteId)[static_cast<size_t>(t)], wanted - static_cast<int>(chosen.size()), 3);
            // Small catalogues: fill from everything of the right gender.
            draw(everyone[static_cast<size_t>(t)], wanted - static_cast<int>(chosen.size()), 4);
        }
        if (!insert.error().isEmpty()) {
            error_ = insert.error();
            return false;
        }
    }
    return true;
}

bool Generator::writeFamilyAndStyleLists()
{
    // Families list their own fragrances, most popular first.
    std::vector<int> order(fragrances_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int>(i);
    }
    // Orders indexes rather than rows, so fragrances_ keeps its id order. Equal popularity falls
    // back to the lower index, which fixes the order.
    std::sort(order.begin(), order.end(), [this](int a, int b) {
        const double pa = fragrances_[static_cast<size_t>(a)].popularity;
        const double pb = fragrances_[static_cast<size_t>(b)].popularity;
        return pa != pb ? pa > pb : a < b;
    });
    Insert familyRec(db_, "insert into family_recommendation values (?,?,?)");
    Insert styleRec(db_, "insert into style_recommendation values (?,?,?)");
    Insert subFamilyRec(db_, "insert into sub_family_recommendation values (?,?,?)");
    std::array<int, 14> familyPriority{};
    // Style ids run from 1 to 8 and are used as indexes directly, so entry 0 stays unused.
    std::array<int, 9> stylePriority{};
    for (int i : order) {
        const FragranceRow& f = fragrances_[static_cast<size_t>(i)];
        // Counts up from 1 within the family; because the loop runs by falling popularity, 1 is
        // the most popular.
        const int priority = ++familyPriority[static_cast<size_t>(f.familyId)];
        // The sub-family follows from the index: family 4 and index 7 give 40 + 1 + 7 % 3 = 42. It
        // takes over the family's priority, so the numbers within a sub-family rise with gaps.
        if (!check(familyRec, familyRec.run({integer(f.familyId), integer(f.id), integer(priority)})) ||
            !check(subFamilyRec, subFamilyRec.run({integer(f.familyId * 10 + 1 + i % 3), integer(f.id), integer(priority)}))) {
            return false;
        }
        // Styles: the first rules that match, at most two.
        std::vector<int> matched;
        const int fam = f.familyId;
        if (f.gourmand) matched.push_back(1);                                              // Delicious
        if (fam == 7 || fam == 8 || f.earthy) matched.push_back(2);                        // Earthy
        if ((fam == 2 || fam == 12 || fam == 1) && f.powdery) matched.push_back(3);        // Elegant
        if (fam == 0 || fam == 9 || fam == 10 || fam == 11) matched.push_back(4);          // Fresh
        if (fam == 13 || f.fruityTop) matched.push_back(5);                                // Fun & Fruity
        if ((fam == 1 || fam == 2) && f.genderId != 2) matched.push_back(6);               // Romantic
        if (fam == 3 || fam == 4 || fam == 5) matched.push_back(7);                        // Sensual
        if (f.genderId == 2 && (fam == 6 || fam == 8 || fam == 11 || fam == 12)) matched.push_back(8);  // Suave
        // A fallback for families 1, 6 and 12. Other families may end up without a style, for
        // example a masculine fragrance of family 2 that is not gourmand, earthy, powdery or
        // fruity on top.
        if (matched.empty() && (fam == 1 || fam == 12 || fam == 6)) matched.push_back(3);
        for (size_t m = 0; m < matched.size() && m < 2; ++m) {
            const int style = matched[m];
            // The counter is raised while the row is built, so priorities start at 1 within each
            // style.
            if (!check(styleRec, styleRec.run({integer(style), integer(f.id), integer(++stylePriority[static_cast<size_t>(style)])}))) {
                return false;
            }
        }
    }
    return true;
}

bool Generator::writeUpdateInfo()
{
    Insert update(db_, "insert into data_update values (?,?)");
    Insert profile(db_, "insert into client_profile values (?,?,?)");
    // Formed from baseDate_ in UTC, so neither the clock nor the local time zone affects the text.
    const QDateTime created = QDateTime::fromSecsSinceEpoch(baseDate_, Qt::UTC);
    return check(update, update.run({integer(1), real(static_cast<double>(baseDate_))})) &&
           check(profile, profile.run({integer(1), text("Maison Orvelle"),
                                       text(created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))}));
}

}  // namespace

// Pads the id to five digits, so 7 gives "kv00007_md.jpg"; a longer id is written in full.
QString mediumImageName(qint64 fragranceId)
{
    return QStringLiteral("kv%1_md.jpg").arg(fragranceId, 5, 10, QLatin1Char('0'));
}

// Differs from the medium name in the ending alone, so both names of a fragrance carry the same
// number.
QString largeImageName(qint64 fragranceId)
{
    return QStringLiteral("kv%1_lg.jpg").arg(fragranceId, 5, 10, QLatin1Char('0'));
}

// Puts the upper-case form of each name beside its form without accents, so that either spelling
// can be found: "Éclat" gives "ÉCLAT ECLAT". A form that is already listed is left out, so a name
// without accents appears once.
QString searchText(const QStringList& names)
{
    QStringList parts;
    for (const QString& name : names) {
        for (const QString& form : {name.toUpper(), withoutAccents(name).toUpper()}) {
            if (!form.isEmpty() && !parts.contains(form)) {
                parts.append(form);
            }
        }
    }
    return parts.join(QLatin1Char(' '));
}

// Returns an empty string on success and otherwise the reason. The target file is not touched
// until the new catalogue is complete and closed.
QString writeSampleCatalogue(const QString& path, const SampleOptions& options)
{
    if (options.fragrances < 1) {
        return QStringLiteral("the catalogue needs at least one fragrance");
    }
    // Written beside the target and moved into place when complete, so a
    // failed run never leaves a half-written catalogue under the real name.
    const QString partial = path + QStringLiteral(".partial");
    // Removes what an interrupted run may have left; otherwise SQLite would open that file with
    // its old content.
    QFile::remove(partial);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(partial).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite normally hands out a connection even when opening fails. It supplies the message
        // and has to be closed, so the text is copied before the close.
        const QString reason = QStringLiteral("cannot create %1: %2").arg(partial, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_close(db);
        return reason;
    }
    // Trades protection against a crash for speed. The file is disposable until it is renamed, and
    // a failed run is discarded by deleting it.
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    // The Generator is a temporary and is destroyed at the end of this statement, before the
    // connection it uses is closed.
    QString error = Generator(db, options).run();
    // Closing fails while a statement is still open. An earlier error is kept, since it is the
    // more useful one.
    if (sqlite3_close(db) != SQLITE_OK && error.isEmpty()) {
        error = QStringLiteral("cannot close the catalogue");
    }
    if (error.isEmpty()) {
        // QFile::rename does not replace an existing file, so the old catalogue has to be removed
        // first.
        QFile::remove(path);
        if (!QFile::rename(partial, path)) {
            error = QStringLiteral("cannot move the catalogue to %1").arg(path);
        }
    }
    // Also reached when the rename fails, so no partial file is left behind by a reported error.
    if (!error.isEmpty()) {
        QFile::remove(partial);
    }
    return error;
}

}  // namespace kivo::sample
