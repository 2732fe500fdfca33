// The searches read page by page (fragrances, brands, brand groups and
// ingredients), with and without the search index, against the whole
// searches on the same catalogue: the same rows in the same order for
// thousands of random terms in the four languages. And a family's list read
// page by page against the whole list.

#include "tests/store/queries/CatalogueFixture.h"

#include "store/DatabaseHelper.h"
#include "store/BrandManager.h"
#include "store/FragranceList.h"
#include "store/FragranceManager.h"
#include "store/NoteConsolidatedManager.h"
#include "store/SearchIndex.h"
#include "tools/catalogue/sample/SampleCatalogue.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>

namespace kivo::test {
namespace {

// Rows the sample does not make: ties in every name order, inserted out of
// id order; a row with no name at all; search texts in lower case, with
// accents in both cases, with LIKE's wildcards, with only a brand text.
const char* const kEdgeRows =
    "insert into fragrance (id, name, fr_name, nl_name, de_name, eng_search, brand_search, brand_id, stocked) values"
    " (900003, 'Rose Absolue', 'Rose Absolue', NULL, 'Rose Absolue', 'ROSE ABSOLUE', 'MAISON', 1, 1),"
    " (900001, 'Rose Absolue', 'Rose Absolue', NULL, 'Rose Absolue', 'ROSE ABSOLUE', 'MAISON', 1, 0),"
    " (900002, 'Rose Absolue', 'Rose Absolue', NULL, 'Rose Absolue', 'ROSE ABSOLUE', 'MAISON', 1, 1),"
    " (900004, NULL, NULL, NULL, NULL, 'NAMELESS ROSE', 'MAISON', 1, 1),"
    " (900005, 'petite rose', NULL, 'kleine roos', NULL, 'petite rose', 'maison', 1, 1),"
    " (900006, 'Été Indien', 'Été indien', NULL, 'Indianersommer', 'ÉTÉ INDIEN ete indien été', 'ÉCLAT', 1, 1),"
    " (900007, '100% Oud_Noir', NULL, NULL, NULL, '100% OUD_NOIR', 'ŒUVRE', 1, 1),"
    " (900008, 'Brand Only', NULL, NULL, NULL, NULL, 'STRAẞE ÄÖÜ', 1, 1),"
    " (900009, 'Quote \"Q\"', NULL, NULL, NULL, 'QUOTE \"Q\" ''S', NULL, 1, 1);"
    // Brands and groups with ties in their names, out of id order, a brand
    // without a search text, a group without a name, a group two of whose
    // brands match, a group with no brand.
    "insert into consolidated_brand (id, name) values (90003, 'Groupe Égal'), (90001, 'Groupe Égal'),"
    " (90002, NULL), (90004, 'Sans Marque');"
    "insert into brand (id, name, eng_search, consolidated_brand_id) values"
    " (90013, 'Maison Égale', 'maison égale', 90003), (90011, 'Maison Égale', 'MAISON ÉGALE', 90001),"
    " (90012, 'Maison Égale', NULL, 90001), (90014, 'Orphan', 'orphan 100% _x', 90002),"
    " (90015, 'Maison Égale Deux', 'maison égale deux', 90003), (90016, NULL, 'nameless brand', NULL);"
    // Ingredients with ties in every language, missing names, accents in
    // both cases.
    "insert into note_consolidated (id, name, fr_name, nl_name, de_name) values"
    " (9003, 'Rose Tie', 'Rose Égale', 'Roos', 'Rose'), (9001, 'Rose Tie', 'Rose Égale', 'Roos', 'Rose'),"
    " (9002, 'rose tie', NULL, 'ROOS', NULL), (9004, NULL, 'Été', NULL, 'Sommer 100%');"
    // Family lists with ties in priority and name, out of id order, and a
    // fragrance the family recommends twice.
    "insert into family_recommendation (family_id, fragrance_id, priority) values"
    " (1, 900003, 0), (1, 900002, 0), (1, 900001, 0), (1, 900005, 0), (1, 900005, 0), (77, 900002, 5),"
    " (77, 900003, 5);"
    // The same for a style's list.
    "insert into style_recommendation (style_id, fragrance_id, priority) values"
    " (2, 900003, -1), (2, 900002, -1), (2, 900001, -1), (2, 900005, -1), (2, 900005, -1), (88, 900002, 5),"
    " (88, 900003, 5);"
    // An ingredient linked twice to one fragrance, and to one whose brand
    // the catalogue lacks.
    "insert into fragrance (id, name, eng_search, brand_id, stocked) values (900010, 'No Brand', 'NO BRAND', 999999, 1);"
    "insert into note_consolidated_fragrance_link values (1, 900005), (1, 900005), (1, 900010), (1, 900002);";

const QStringList kLanguages{QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("nl"), QStringLiteral("de")};

// Every page of a search, read by `readPage(from)` one after the other.
template <typename ReadPage>
auto readPages(ReadPage readPage)
{
    decltype(readPage(SearchPosition()).rows) rows;
    SearchPosition from;
    for (int pages = 0; pages < 100000; ++pages) {
        auto page = readPage(from);
        rows.append(page.rows);
        from = page.next;
        if (page.atEnd) {
            break;
        }
    }
    return rows;
}

class SearchIndexTest : public CatalogueTest {
protected:
    void writeSample(int fragrances)
    {
        DatabaseHelper::sharedInstance().closeDatabase();
        sample::SampleOptions options;
        options.fragrances = fragrances;
        options.seed = 11;
        ASSERT_EQ(sample::writeSampleCatalogue(catalogueFile(), options), QString());
        execute(kEdgeRows);
    }

    void execute(const char* sql) { runSql(catalogueFile(), QString::fromUtf8(sql)); }

    // Runs `compare` on the catalogue with its search index, then on the same
    // file served without one: every page then runs the plain query.
    template <typename Compare>
    void withAndWithoutIndex(Compare compare)
    {
        ASSERT_TRUE(DatabaseHelper::waitForSearchIndex(60000));
        compare("indexed");
        DatabaseHelper::useFixedCatalogue(catalogueFile());
        ASSERT_FALSE(DatabaseHelper::hasSearchIndex());
        compare("unindexed");
        DatabaseHelper::useFixedCatalogue(QString());
    }

    // Every page of the fragrance search for `term`, read `pageSize` rows at a time.
    static QList<FragrancePtr> readAllPages(FragranceManager& manager, const QString& term, int pageSize)
    {
        return readPages([&](const SearchPosition& from) {
            return manager.findFragrancesForSearchTermFrom(term, QStringLiteral("en"), from, pageSize);
        });
    }
};

// The brand, group and ingredient searches: paged against whole, for one
// term. Their records are told apart by class, id and name.
QStringList keysOf(const QList<std::shared_ptr<KivoObject>>& rows)
{
    QStringList keys;
    for (const auto& row : rows) {
        if (const auto* brand = dynamic_cast<const Brand*>(row.get())) {
            keys.append(QStringLiteral("brand %1 %2").arg(brand->brandId).arg(brand->brandName));
        } else if (const auto* group = dynamic_cast<const BrandConsolidated*>(row.get())) {
            keys.append(QStringLiteral("group %1 %2").arg(group->consolidatedBrandId).arg(group->name));
        } else {
            keys.append(QStringLiteral("other"));
        }
    }
    return keys;
}
QStringList keysOf(const QList<NoteConsolidatedPtr>& notes)
{
    QStringList keys;
    for (const auto& note : notes) {
        keys.append(QStringLiteral("%1 %2 %3").arg(note->noteConsolidatedId).arg(note->name, note->safeName));
    }
    return keys;
}

// Compares the paged brand, group and ingredient searches with the whole
// ones for `term`, in pages of `pageSize`; returns whether any found a row.
bool compareOtherSearches(const QString& term, const QString& language, int pageSize)
{
    BrandManager brands;
    NoteConsolidatedManager notes;
    bool found = false;
    for (const auto kind : {BrandManager::BrandKind::Single, BrandManager::BrandKind::Consolidated}) {
        const QStringList whole = keysOf(brands.findBrandsForSearchTerm(term, language, kind));
        const QStringList paged = keysOf(readPages([&](const SearchPosition& from) {
            return brands.findBrandsForSearchTermFrom(term, language, kind, from, pageSize);
        }));
        EXPECT_EQ(paged, whole) << (kind == BrandManager::BrandKind::Single ? "brands" : "groups") << ", term \""
                                << term.toStdString() << "\", pages of " << pageSize;
        found = found || !whole.isEmpty();
    }
    const QStringList whole = keysOf(notes.findNotesConsolidatedForSearchTerm(term, language));
    const QStringList paged = keysOf(readPages([&](const SearchPosition& from) {
        return notes.findNotesConsolidatedForSearchTermFrom(term, language, from, pageSize);
    }));
    EXPECT_EQ(paged, whole) << "ingredients, term \"" << term.toStdString() << "\" in " << language.toStdString()
                            << ", pages of " << pageSize;
    return found || !whole.isEmpty();
}

// Search terms as a customer might type them, and worse: pieces of real
// names and brand names in any case, with letters swapped for wildcards,
// and runs of random characters from all four languages' alphabets.
class TermMaker {
public:
    explicit TermMaker(const QStringList& names) : names_(names) {}

    QString next()
    {
        const int length = 1 + int(random_() % 6);
        QString term;
        if (random_() % 2 == 0 && !names_.isEmpty()) {
            const QString& name = names_.at(int(random_() % names_.size()));
            const int start = name.size() > length ? int(random_() % (name.size() - length + 1)) : 0;
            term = name.mid(start, length);
        } else {
            for (int i = 0; i < length; ++i) {
                term += kAlphabet.at(int(random_() % kAlphabet.size()));
            }
        }
        for (QChar& c : term) {
            const unsigned roll = random_() % 16;
            if (roll == 0) {
                c = c.toLower();
            } else if (roll == 1) {
                c = QLatin1Char('%');
            } else if (roll == 2) {
                c = QLatin1Char('_');
            }
        }
        return term;
    }

private:
    inline static const QString kAlphabet = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 %_'\"-.&éÉèÈêëçÇàÀâäÄöÖüÜßẞïîñåøœŒ");
    QStringList names_;
    std::mt19937 random_{20261};
};

QList<qint64> idsOf(const QList<FragrancePtr>& rows)
{
    return kivo::test::idsOf(rows, &Fragrance::fragranceId);
}

// Every fragrance, brand and ingredient name of the catalogue, for the term maker.
QStringList catalogueTexts(const QString& path)
{
    QStringList texts;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const char* sql : {"select coalesce(fr_name, name, ''), coalesce(de_name, ''), coalesce(brand_name, '')"
                            " from fragrance",
                            "select coalesce(name, ''), coalesce(fr_name, ''), coalesce(nl_name, ''),"
                            " coalesce(de_name, '') from note_consolidated"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(st); ++column) {
                texts.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column))));
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return texts;
}

TEST_F(SearchIndexTest, PagesGiveTheWholeSearchsRowsAndOrderForRandomTerms)
{
    // More fragrances than a term with a trigram walks in name order before
    // it narrows by the trigrams, so pages come from both ways.
    writeSample(2600);
    TermMaker terms(catalogueTexts(catalogueFile()));
    FragranceManager manager;
    ASSERT_TRUE(DatabaseHelper::waitForSearchIndex(120000)) << "the search index was not built";

    constexpr int kTermsPerLanguage = 500;
    int compared = 0;
    int withRows = 0;
    int othersWithRows = 0;
    std::mt19937 pages(7);
    for (const QString& language : kLanguages) {
        setUserLanguage(language);
        for (int i = 0; i < kTermsPerLanguage; ++i) {
            const QString term = terms.next();
            const QList<FragrancePtr> whole = manager.findFragrancesForSearchTerm(term, language);
            const QList<FragrancePtr> paged = readAllPages(manager, term, 1 + int(pages() % 60));
            ASSERT_EQ(idsOf(paged), idsOf(whole)) << "term \"" << term.toStdString() << "\" in " << language.toStdString();
            ASSERT_EQ(namesOf(paged), namesOf(whole)) << "term \"" << term.toStdString() << "\"";
            othersWithRows += compareOtherSearches(term, language, 1 + int(pages() % 30)) ? 1 : 0;
            ASSERT_FALSE(HasFailure());
            ++compared;
            withRows += whole.isEmpty() ? 0 : 1;
        }
    }
    // The terms must find something often enough for the comparison to mean
    // something, and not always.
    EXPECT_GT(withRows, compared / 4);
    EXPECT_LT(withRows, compared);
    EXPECT_GT(othersWithRows, compared / 8);
    EXPECT_LT(othersWithRows, compared);
}

TEST_F(SearchIndexTest, EdgeTermsGiveTheWholeSearchWithAndWithoutTheIndex)
{
    writeSample(300);
    const QStringList edgeTerms{QString(),
                                QStringLiteral("%"),
                                QStringLiteral("_"),
                                QStringLiteral("rose"),
                                QStringLiteral("Rose Ab"),
                                QStringLiteral("été"),
                                QStringLiteral("ÉTÉ"),
                                QStringLiteral("0%"),
                                QStringLiteral("D_N"),
                                QStringLiteral("\"Q\""),
                                QStringLiteral("'S"),
                                QStringLiteral("strasse"),
                                QStringLiteral("ẞE Ä"),
                                QStringLiteral("  "),
                                QStringLiteral("ROSE%ABS"),
                                QStringLiteral("nameless"),
                                QStringLiteral("maison é"),
                                QStringLiteral("MAISON É"),
                                QStringLiteral("égal"),
                                QStringLiteral("rose t"),
                                QStringLiteral("roos"),
                                QStringLiteral("100%"),
                                QStringLiteral("e d")};
    const auto compareAll = [&](const char* mode) {
        FragranceManager manager;
        for (const QString& language : kLanguages) {
            setUserLanguage(language);
            for (const QString& term : edgeTerms) {
                for (const int pageSize : {1, 2, 7, 500}) {
                    EXPECT_EQ(idsOf(readAllPages(manager, term, pageSize)),
                              idsOf(manager.findFragrancesForSearchTerm(term, language)))
                        << mode << ", term \"" << term.toStdString() << "\" in " << language.toStdString()
                        << ", pages of " << pageSize;
                    compareOtherSearches(term, language, pageSize);
                }
            }
        }
    };
    withAndWithoutIndex(compareAll);
}

TEST_F(SearchIndexTest, AFamilysAStylesOrAnIngredientsListReadAtAnyPlaceGivesTheWholeList)
{
    writeSample(1500);
    std::mt19937 random(5);
    const auto compareAll = [&](const char* mode) {
        FragranceManager manager;
        // The sample's families, the edge rows' family 77 and a family with no list.
        for (const qint64 id : {0, 1, 2, 5, 13, 77, 999}) {
            Family family;
            family.familyId = id;
            const QList<FragrancePtr> whole = manager.findFragrancesForFamily(family, QStringLiteral("fr"));
            ASSERT_EQ(manager.countFragrancesForFamily(family), whole.size()) << mode << ", family " << id;
            // Pages at random places, and one beyond the end.
            for (int i = 0; i < 20; ++i) {
                const int offset = int(random() % (whole.size() + 2));
                const int count = 1 + int(random() % 50);
                const QList<FragrancePtr> page = manager.findFragrancesForFamilyAt(family, QStringLiteral("fr"), offset, count);
                EXPECT_EQ(idsOf(page), idsOf(whole.mid(offset, count))) << mode << ", family " << id << " at " << offset;
                EXPECT_EQ(namesOf(page), namesOf(whole.mid(offset, count)));
            }
            // The list a screen is handed, read tile by tile from the end.
            const FragranceList list = FragranceList::ofFamily(manager, family, QStringLiteral("fr"));
            ASSERT_EQ(list.size(), whole.size());
            QList<FragrancePtr> backwards;
            for (int i = list.size() - 1; i >= 0; --i) {
                backwards.prepend(list.at(i));
            }
            EXPECT_EQ(idsOf(backwards), idsOf(whole)) << mode << ", family " << id;
            EXPECT_EQ(list.at(list.size()), nullptr);
        }
        // The sample's styles, the edge rows' style 88 and a style with no list.
        for (const qint64 id : {0, 1, 2, 8, 88, 999}) {
            FragranceStyle style;
            style.styleId = id;
            const QList<FragrancePtr> whole = manager.findFragrancesForFragranceStyle(style, QStringLiteral("de"));
            ASSERT_EQ(manager.countFragrancesForFragranceStyle(style), whole.size()) << mode << ", style " << id;
            for (int i = 0; i < 20; ++i) {
                const int offset = int(random() % (whole.size() + 2));
                const int count = 1 + int(random() % 50);
                const QList<FragrancePtr> page =
                    manager.findFragrancesForFragranceStyleAt(style, QStringLiteral("de"), offset, count);
                EXPECT_EQ(idsOf(page), idsOf(whole.mid(offset, count))) << mode << ", style " << id << " at " << offset;
                EXPECT_EQ(namesOf(page), namesOf(whole.mid(offset, count)));
            }
            const FragranceList list = FragranceList::ofStyle(manager, style, QStringLiteral("de"));
            QList<FragrancePtr> backwards;
            for (int i = list.size() - 1; i >= 0; --i) {
                backwards.prepend(list.at(i));
            }
            EXPECT_EQ(idsOf(backwards), idsOf(whole)) << mode << ", style " << id;
            EXPECT_EQ(idsOf(list.toList()), idsOf(whole));
        }
        NoteConsolidatedManager notes;
        for (const qint64 id : {1, 2, 40, 9001}) {
            NoteConsolidated note;
            note.noteConsolidatedId = id;
            const QList<FragrancePtr> whole = notes.findFragrancesForNoteConsolidated(note, QStringLiteral("nl"));
            ASSERT_EQ(notes.countFragrancesForNoteConsolidated(note), whole.size()) << mode << ", note " << id;
            for (int i = 0; i < 10; ++i) {
                const int offset = int(random() % (whole.size() + 2));
                const int count = 1 + int(random() % 50);
                EXPECT_EQ(idsOf(notes.findFragrancesForNoteConsolidatedAt(note, QStringLiteral("nl"), offset, count)),
                          idsOf(whole.mid(offset, count)))
                    << mode << ", note " << id << " at " << offset;
            }
            const FragranceList list = FragranceList::ofNote(notes, note, QStringLiteral("nl"));
            QList<FragrancePtr> read;
            for (int i = 0; i < list.size(); ++i) {
                read.append(list.at(i));
            }
            EXPECT_EQ(idsOf(read), idsOf(whole)) << mode << ", note " << id;
            EXPECT_EQ(namesOf(read), namesOf(whole));
        }
    };
    withAndWithoutIndex(compareAll);
}

TEST_F(SearchIndexTest, AChangedCatalogueIsIndexedAgain)
{
    writeSample(200);
    FragranceManager manager;
    ASSERT_TRUE(readAllPages(manager, QStringLiteral("ZYXWV"), 10).isEmpty());
    ASSERT_TRUE(DatabaseHelper::waitForSearchIndex(60000));
    ASSERT_TRUE(QFile::exists(SearchIndex::pathFor(catalogueFile())));

    // The same number of rows and the same text lengths: only the letters differ.
    DatabaseHelper::sharedInstance().closeDatabase();
    execute("update fragrance set eng_search = 'ZYXWV' || substr(eng_search, 6) where id = 900003");
    EXPECT_FALSE(DatabaseHelper::hasSearchIndex());
    // Opening the catalogue again checks the index and builds it anew.
    ASSERT_TRUE(readAllPages(manager, QStringLiteral("nothing of this"), 10).isEmpty());
    ASSERT_TRUE(DatabaseHelper::waitForSearchIndex(60000));
    EXPECT_EQ(idsOf(readAllPages(manager, QStringLiteral("zyxwv"), 10)), QList<qint64>{900003});

    // A family's order and a fragrance's stock are part of what is indexed too.
    Family family;
    family.familyId = 1;
    const int before = manager.countFragrancesForFamily(family);
    DatabaseHelper::sharedInstance().closeDatabase();
    execute("update family_recommendation set priority = -1 where family_id = 1 and fragrance_id = 900002;"
            "update fragrance set stocked = 0 where id = 900003");
    ASSERT_TRUE(manager.findFragrancesForFamilyAt(family, QStringLiteral("en"), 0, 1).size() == 1);
    ASSERT_TRUE(DatabaseHelper::waitForSearchIndex(60000));
    EXPECT_EQ(idsOf(manager.findFragrancesForFamilyAt(family, QStringLiteral("en"), 0, 1)), QList<qint64>{900002});
    EXPECT_EQ(manager.countFragrancesForFamily(family), before - 1);

    // And a style's list.
    FragranceStyle style;
    style.styleId = 88;
    ASSERT_EQ(idsOf(manager.findFragrancesForFragranceStyleAt(style, QStringLiteral("en"), 0, 5)),
              QList<qint64>{900002});
    DatabaseHelper::sharedInstance().closeDatabase();
    execute("insert into style_recommendation (style_id, fragrance_id, priority) values (88, 900006, 0)");
    ASSERT_EQ(manager.countFragrancesForFragranceStyle(style), 2);
    ASSERT_TRUE(DatabaseHelper::waitForSearchIndex(60000));
    EXPECT_EQ(idsOf(manager.findFragrancesForFragranceStyleAt(style, QStringLiteral("en"), 0, 5)),
              (QList<qint64>{900006, 900002}));
    EXPECT_EQ(manager.countFragrancesForFragranceStyle(style), 2);
}

TEST(SearchIndexMatch, TrigramsComeFromTheRunsBetweenWildcards)
{
    const struct {
        const char* name;
        QString pattern;
        QString match;
    } cases[] = {
        {"no run of three", QStringLiteral("%RO%"), QString()},
        {"a wildcard splits a run", QStringLiteral("%RO_SE%"), QString()},
        {"one trigram", QStringLiteral("%ROS%"), QStringLiteral("\"ROS\"")},
        {"overlapping trigrams", QStringLiteral("%ROSE%"), QStringLiteral("\"ROS\" AND \"OSE\"")},
        {"runs on both sides of a wildcard", QStringLiteral("%ABC%DEF%"), QStringLiteral("\"ABC\" AND \"DEF\"")},
        {"a repeated trigram once", QStringLiteral("%AAAA%"), QStringLiteral("\"AAA\"")},
        {"quotes are doubled", QStringLiteral("%A\"B%"), QStringLiteral("\"A\"\"B\"")},
        {"spaces count", QStringLiteral("%A B%"), QStringLiteral("\"A B\"")},
        {"letters beyond 16 bits are one character", QStringLiteral("%A\U0001F339B%"),
         QStringLiteral("\"A\U0001F339B\"")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SearchIndex::matchExpression(c.pattern), c.match) << c.name;
    }
}

}  // namespace
}  // namespace kivo::test
