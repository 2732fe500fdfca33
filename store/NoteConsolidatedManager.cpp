/*
 * Answers questions about consolidated notes and the fragrances linked to them, each as SQL run
 * through a numbered statement slot. Note rows of the searches and of a fragrance's notes go
 * through noteFromRow, fragrance rows through FragranceManager. The searches filter, order and
 * name notes in the stored user language, while the other methods use the language they are given.
 * A note's fragrances can be read whole, by page or as a count, and these three must agree on
 * which rows belong and in what order.
 */
#include "store/NoteConsolidatedManager.h"

#include "platform/core/LanguageUtil.h"
#include "platform/core/Logging.h"
#include "store/FragranceManager.h"
#include "store/SearchIndex.h"

#include <QMap>

namespace kivo {

namespace {

// Each value names one cached statement, so two queries must not share a number. kSearch is 4 and
// takes 4 to 7, which puts kSearchPages at 8 and kFragrancesAt at 8 + kPagedSlots. A new slot must
// not fall inside either range.
enum Slot {
    kFind,
    kFragrancesFirst,
    kFragrancesSecond,
    kForFragrance,
    // The search statement depends on the search language: this slot and the
    // three after it hold one language each (see languageStatement).
    kSearch,
    // The paged search: its plain and indexed statements.
    kSearchPages = kSearch + 4,
    kFragrancesAt = kSearchPages + QueryService::kPagedSlots,
    kFragrancesCount,
};

// The fragrances of a note as findFragrancesForNoteConsolidated keeps them:
// each linked fragrance that has its brand, once, by id.
#define KIVO_NOTE_FRAGRANCES                                                                                     \
    " from fragrance f, brand b where f.id in (select fragrance_id from note_consolidated_fragrance_link where " \
    "note_consolidated_id = ?1) and b.id = f.brand_id"

// One text per language, in the order base, French, Dutch, German. Only the German one names
// de_name, so the others do not depend on that column. A note whose name in the language is NULL
// is left out, as NULL like any pattern is not true.
const QueryService::LanguageTexts kSearchTexts{
    "select id, name, fr_name, nl_name from note_consolidated where lower(name) like ?001 order by name",
    "select id, name, fr_name, nl_name from note_consolidated where lower(fr_name) like ?001 order by fr_name",
    "select id, name, fr_name, nl_name from note_consolidated where lower(nl_name) like ?001 order by nl_name",
    "select id, name, fr_name, nl_name, de_name from note_consolidated where lower(de_name) like ?001 "
    "order by de_name"};

// The indexed pages apply the search's own LIKE to the copies of the names
// the index keeps beside each note's places (see QueryService::searchPage).
#define KIVO_LAST_PLACE(place) "coalesce((select x." place " from kivo_search.note_rank x where x.id = ?2), 0)"
// Qualified with nc because note_rank has an id and name columns too. The order is the one
// noteFromRow reads by position.
#define KIVO_COLUMNS "nc.id, nc.name, nc.fr_name, nc.nl_name"
// Reads on from the place of note ?2, or from the places above 0 when that id has no rank. SQLite
// keeps the left side of a cross join as the outer loop, so notes are fetched only for ranks that
// pass the LIKE.
#define KIVO_INDEXED_SCAN(columns, place, name)                                                                   \
    "select " columns " from kivo_search.note_rank r cross join note_consolidated nc where r." place " > "        \
        KIVO_LAST_PLACE(place) " and lower(r." name ") like ?1 and nc.id = r.id order by r." place " limit ?3"
// The same scan limited to the next ?5 places: after place 40 with ?5 = 100 it looks at 41 to 140.
// It can return fewer than ?3 rows although later places still hold matches.
#define KIVO_INDEXED_WINDOW(columns, place, name)                                                                 \
    "select " columns " from kivo_search.note_rank r cross join note_consolidated nc where r." place " > "        \
        KIVO_LAST_PLACE(place) " and r." place " <= " KIVO_LAST_PLACE(place) " + ?5 and lower(r." name            \
        ") like ?1 and nc.id = r.id order by r." place " limit ?3"
// Takes up beyond the window: after place 40 with ?5 = 100 it starts at 141, so the two neither
// overlap nor leave a gap. The trigram match only narrows the candidates and the LIKE still
// decides. The limit applies inside, before notes are fetched, and the outer order by is needed
// because a join does not promise to keep a subquery's order.
#define KIVO_INDEXED_MATCH(columns, place, name)                                                                  \
    "select " columns " from (select r.id as id, r." place " as place from kivo_search.note_text t cross join "   \
    "kivo_search.note_rank r where t.note_text match ?4 and r.id = t.rowid and r." place " > "                    \
        KIVO_LAST_PLACE(place) " + ?5 and lower(r." name ") like ?1 order by r." place " limit ?3) m cross join "  \
        "note_consolidated nc where nc.id = m.id order by m.place"
// Same language order as kSearchTexts. Place and name column must belong to the same language, or
// a page would be filtered by one and sorted by another. German adds its name as column 4.
#define KIVO_FOUR(statement)                                                                                      \
    {statement(KIVO_COLUMNS, "base", "name"), statement(KIVO_COLUMNS, "fr", "fr_name"),                          \
     statement(KIVO_COLUMNS, "nl", "nl_name"), statement(KIVO_COLUMNS ", nc.de_name", "de", "de_name")}

// The order is plain, scan, window, match. Sharing kSearchTexts gives the plain pages the same
// filter and order as the whole search.
const QueryService::PagedTexts kSearchPageTexts{kSearchTexts, KIVO_FOUR(KIVO_INDEXED_SCAN),
                                                KIVO_FOUR(KIVO_INDEXED_WINDOW), KIVO_FOUR(KIVO_INDEXED_MATCH)};

#undef KIVO_FOUR
#undef KIVO_INDEXED_MATCH
#undef KIVO_INDEXED_WINDOW
#undef KIVO_INDEXED_SCAN
#undef KIVO_COLUMNS
#undef KIVO_LAST_PLACE

// The note index's column of a language's names, for the trigram query.
QString noteTextColumn(const QString& language)
{
    switch (LanguageUtil::columnForLanguage(language)) {
    case LanguageUtil::Column::French:
        return QStringLiteral("fr_name");
    case LanguageUtil::Column::Dutch:
        return QStringLiteral("nl_name");
    case LanguageUtil::Column::German:
        return QStringLiteral("de_name");
    case LanguageUtil::Column::Base:
        break;
    }
    return QStringLiteral("name");
}

// Whether a row's German name is read: the search reads de_name where its row
// has one; the notes of a fragrance name German notes by their base name.
enum class GermanName { FromColumn4, Base };

// A note from a row of id, name, fr_name, nl_name[, de_name].
NoteConsolidatedPtr noteFromRow(const Statement& st, const QString& language, GermanName german)
{
    auto note = std::make_shared<NoteConsolidated>();
    note->noteConsolidatedId = st.columnInt32(0);
    note->safeName = st.columnText(1);
    switch (LanguageUtil::columnForLanguage(language)) {
    case LanguageUtil::Column::French:
        note->name = st.columnText(2);
        break;
    case LanguageUtil::Column::Dutch:
        note->name = st.columnText(3);
        break;
    case LanguageUtil::Column::German:
        // The column count alone is not enough: a row of `nc.*` may have a fifth column too, so
        // the caller must also say that column 4 is the German name.
        note->name = german == GermanName::FromColumn4 && st.columnCount() > 4 ? st.columnText(4) : note->safeName;
        break;
    case LanguageUtil::Column::Base:
        note->name = note->safeName;
        break;
    }
    return note;
}

}  // namespace

// The id is not selected, so it is passed with the member it belongs to. The list {0, 1, 2, 3}
// gives the base, French, Dutch and German columns; column 0 also fills safeName.
NoteConsolidatedPtr NoteConsolidatedManager::findNoteConsolidated(qint64 noteConsolidatedId, const QString& language)
{
    return lookup(kFind, "select name, fr_name, nl_name, de_name from note_consolidated where id = ?",
                  &NoteConsolidated::noteConsolidatedId, noteConsolidatedId,
                  RowLayout<NoteConsolidated>{&NoteConsolidated::safeName}.withTranslation(&NoteConsolidated::name,
                                                                                           language, {0, 1, 2, 3}));
}

QList<NoteConsolidatedPtr> NoteConsolidatedManager::findNotesConsolidatedForSearchTerm(const QString& term,
                                                                                      const QString& language)
{
    // The stored choice wins, as in the fragrance search.
    Q_UNUSED(language);
    // The term is lower-cased because the statements compare it with lower(name).
    return searchInUserLanguage(
        kSearch, kSearchTexts, containing(term.toLower()), [this](Statement& st) {
            // Hides the ignored parameter: naming rows by that one could show French names for
            // rows matched and sorted by their Dutch ones.
            const QString language = searchLanguage();
            QList<NoteConsolidatedPtr> result;
            while (st.step()) {
                result.append(noteFromRow(st, language, GermanName::FromColumn4));
            }
            return result;
        });
}

SearchPage<NoteConsolidated> NoteConsolidatedManager::findNotesConsolidatedForSearchTermFrom(
    const QString& term, const QString& language, const SearchPosition& from, int count)
{
    Q_UNUSED(language);
    // Taken once, so that the statement, the trigram column and the row names of a page all use
    // the same language.
    const QString searchLanguage = takeUserLanguage();
    const QString pattern = containing(term.toLower());
    // When this is empty, match stays empty as well, since a column filter with nothing inside is
    // not a valid FTS5 query. Otherwise the parentheses apply the filter to the whole expression,
    // as in `fr_name : (...)`.
    const QString trigrams = SearchIndex::matchExpression(pattern);
    // The trigrams are looked for in the search language's names only.
    const QString match =
        trigrams.isEmpty() ? QString() : noteTextColumn(searchLanguage) + QStringLiteral(" : (") + trigrams + u')';
    return searchPage<NoteConsolidated>(kSearchPages, kSearchPageTexts, searchLanguage, pattern, match, from, count,
                                        [&](const Statement& st) {
                                            return noteFromRow(st, searchLanguage, GermanName::FromColumn4);
                                        });
}

QList<FragrancePtr> NoteConsolidatedManager::findFragrancesForNoteConsolidated(const NoteConsolidated& noteConsolidated,
                                                                              const QString& language)
{
    // Held until the return, so both statements are read under one lock.
    DatabaseHelper::Lock guard = DatabaseHelper::lock();
    Statement first = statement(kFragrancesFirst,
                                "select f.*, b.* from note_consolidated_fragrance_link afl, fragrance f, brand b where "
                                "afl.note_consolidated_id = ? and afl.fragrance_id = f.id and f.brand_id = b.id");
    Statement second = statement(kFragrancesSecond,
                                 "select f.*, b.* from note_consolidated_fragrance_link pfl, fragrance f, brand b where "
                                 "pfl.note_consolidated_id = ? and pfl.fragrance_id = f.id and f.brand_id = b.id");
    first.bindInt32(1, noteConsolidated.noteConsolidatedId);
    second.bindInt32(1, noteConsolidated.noteConsolidatedId);

    // A fragrance linked to the note more than once is kept once.
    QMap<qint64, FragrancePtr> byId;
    BrandManager::Lookup brands;
    while (first.step()) {
        FragrancePtr fragrance = FragranceManager::createFragrance(first, language, brands);
        qCDebug(lcStore, "adding 1 %s, %d", qUtf8Printable(fragrance->name), static_cast<int>(fragrance->fragranceId));
        byId.insert(fragrance->fragranceId, fragrance);
    }
    while (second.step()) {
        FragrancePtr fragrance = FragranceManager::createFragrance(second, language, brands);
        if (byId.contains(fragrance->fragranceId)) {
            qCDebug(lcStore, "not adding 1 %s, %d", qUtf8Printable(fragrance->name),
                    static_cast<int>(fragrance->fragranceId));
        } else {
            qCDebug(lcStore, "adding 2 %s, %d", qUtf8Printable(fragrance->name),
                    static_cast<int>(fragrance->fragranceId));
            byId.insert(fragrance->fragranceId, fragrance);
        }
    }
    // QMap returns its values by ascending key, which gives the id order: rows 7, 3, 7 come out as
    // 3, 7. The paged query's `order by f.id` has to match this.
    return byId.values();
}

QList<FragrancePtr> NoteConsolidatedManager::findFragrancesForNoteConsolidatedAt(
    const NoteConsolidated& noteConsolidated, const QString& language, int offset, int count)
{
    // SQLite takes a negative limit as no limit and a negative offset as 0, so such values would
    // otherwise return rows.
    if (offset < 0 || count <= 0) {
        return {};
    }
    // The `in` subquery yields a fragrance once however many links it has. For ids 3, 7, 9, 12,
    // offset 1 and count 2 give 7 and 9. f.* must come first, as fragrance columns are read from
    // position 0.
    Statement st = statement(kFragrancesAt, "select f.*, b.*" KIVO_NOTE_FRAGRANCES " order by f.id limit ?3 offset ?2");
    st.bindInt32(1, noteConsolidated.noteConsolidatedId);
    st.bindInt32(2, offset);
    st.bindInt32(3, count);
    return FragranceManager::createFragrances(st, language);
}

// Shares its from clause with the paged query, brand join included, so the total cannot count a
// fragrance that no page shows.
int NoteConsolidatedManager::countFragrancesForNoteConsolidated(const NoteConsolidated& noteConsolidated)
{
    Statement st = statement(kFragrancesCount, "select count(*)" KIVO_NOTE_FRAGRANCES);
    st.bindInt32(1, noteConsolidated.noteConsolidatedId);
    return st.step() ? int(st.columnInt32(0)) : 0;
}

#undef KIVO_NOTE_FRAGRANCES

QList<NoteConsolidatedPtr> NoteConsolidatedManager::findNotesConsolidatedForFragrance(const Fragrance& fragrance,
                                                                                     const QString& language)
{
    // noteFromRow reads by position, so `nc.*` relies on the table starting with id, name,
    // fr_name, nl_name. A note linked twice is listed twice.
    Statement st = statement(kForFragrance,
                             "select nc.* from note_consolidated nc, note_consolidated_fragrance_link l where "
                             "l.fragrance_id = ? and nc.id = l.note_consolidated_id");
    st.bindInt32(1, fragrance.fragranceId);
    QList<NoteConsolidatedPtr> result;
    while (st.step()) {
        result.append(noteFromRow(st, language, GermanName::Base));
    }
    return result;
}

}  // namespace kivo
