// The fragrance search read page by page, with and without the search index,
// against the whole search on the same catalogue: the same rows in the same
// order for thousands of random terms in the four languages.

#include "tests/store/queries/CatalogueFixture.h"

#include "store/DatabaseHelper.h"
#include "store/FragranceManager.h"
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
    " (900009, 'Quote \"Q\"', NULL, NULL, NULL, 'QUOTE \"Q\" ''S', NULL, 1, 1);";

const QStringList kLanguages{QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("nl"), QStringLiteral("de")};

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

    void execute(const char* sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(catalogueFile()).constData(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error != nullptr ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // Every page of the search for `term`, read `pageSize` rows at a time.
    static QList<FragrancePtr> readAllPages(FragranceManager& manager, const QString& term, int pageSize)
    {
        QList<FragrancePtr> rows;
        SearchPosition from;
        for (int pages = 0; pages < 100000; ++pages) {
            SearchPage<Fragrance> page = manager.findFragrancesForSearchTermFrom(term, QStringLiteral("en"), from, pageSize);
            rows.append(page.rows);
            from = page.next;
            if (page.atEnd) {
                break;
            }
        }
        return rows;
    }
};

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

// Every name and brand text of the catalogue, for the term maker.
QStringList catalogueTexts(const QString& path)
{
    QStringList texts;
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select coalesce(fr_name, name, ''), coalesce(de_name, ''), coalesce(brand_name, '')"
                           " from fragrance", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int column = 0; column < 3; ++column) {
            texts.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column))));
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return texts;
}

TEST_F(SearchIndexTest, PagesGiveTheWholeSearchsRowsAndOrderForRandomTerms)
{
    writeSample(1500);
    TermMaker terms(catalogueTexts(catalogueFile()));
    FragranceManager manager;
    ASSERT_TRUE(DatabaseHelper::waitForSearchIndex(120000)) << "the search index was not built";

    constexpr int kTermsPerLanguage = 1000;
    int compared = 0;
    int withRows = 0;
    std::mt19937 pages(7);
    for (const QString& language : kLanguages) {
        setUserLanguage(language);
        for (int i = 0; i < kTermsPerLanguage; ++i) {
            const QString term = terms.next();
            const QList<FragrancePtr> whole = manager.findFragrancesForSearchTerm(term, language);
            const QList<FragrancePtr> paged = readAllPages(manager, term, 1 + int(pages() % 60));
            ASSERT_EQ(idsOf(paged), idsOf(whole)) << "term \"" << term.toStdString() << "\" in " << language.toStdString();
            ASSERT_EQ(namesOf(paged), namesOf(whole)) << "term \"" << term.toStdString() << "\"";
            ++compared;
            withRows += whole.isEmpty() ? 0 : 1;
        }
    }
    // The terms must find something often enough for the comparison to mean
    // something, and not always.
    EXPECT_GT(withRows, compared / 4);
    EXPECT_LT(withRows, compared);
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
                                QStringLiteral("nameless")};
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
                }
            }
        }
    };
    ASSERT_TRUE(DatabaseHelper::waitForSearchIndex(60000));
    compareAll("indexed");
    // The same file served without an index: every page runs the plain query.
    DatabaseHelper::useFixedCatalogue(catalogueFile());
    ASSERT_FALSE(DatabaseHelper::hasSearchIndex());
    compareAll("unindexed");
    DatabaseHelper::useFixedCatalogue(QString());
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
