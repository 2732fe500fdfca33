/*
 * Calls the recommendation, style and explore managers directly, in the test process, on a
 * catalogue filled with rows made for these cases. The fixture loads the rows, a test may then
 * switch the stored user language, and the managers' results are reduced to ids or names and
 * compared in order. The managers work through the shared DatabaseHelper connection. That is why
 * the last tests close it before reading the file, or lock it before looking at its prepared
 * statements.
 */
#include "tests/store/queries/CatalogueFixture.h"

#include "store/DatabaseHelper.h"
#include "store/ExploreManager.h"
#include "store/RecommendationManager.h"
#include "store/StyleManager.h"

#include <sqlite3.h>

using namespace kivo;
using namespace kivo::test;

namespace {

// A recommendation row holds parent, recommended fragrance, family, note, sub note, line, priority
// and gender. Fragrance 1 recommends 3 on two lines with different family numbers, so a test can
// tell which row was kept. The row for 5 has gender 3 and must appear in neither the gender 1 nor
// the gender 2 list. Fragrance 13 is the only one not stocked, and 14 the only one with a French
// name.
const char* kRows = R"SQL(
INSERT INTO brand (id, name, celebrity) VALUES (1, 'Plain', 0), (2, 'Star', 1);
INSERT INTO fragrance (id, name, fr_name, brand_id, family_id, note_id, sub_note_id, gender_id, stocked) VALUES
  (1, 'Parent', NULL, 1, 0, 0, NULL, 1, 1),
  (2, 'Bravo', NULL, 1, 0, 0, NULL, 1, 1),
  (3, 'Alpha', NULL, 1, 0, 0, NULL, 1, 1),
  (4, 'Able', NULL, 1, 0, 0, NULL, 1, 1),
  (5, 'Echo', NULL, 1, 0, 0, NULL, 1, 1),
  (10, 'c', NULL, 1, 7, 0, NULL, 1, 1),
  (11, 'B', NULL, 1, 7, 0, NULL, 1, 1),
  (12, 'a', NULL, 1, 8, 0, NULL, 1, 1),
  (13, 'Aardvark', NULL, 1, 8, 0, NULL, 1, 0),
  (14, 'zz', 'A la francaise', 2, 7, 0, NULL, 1, 1),
  (15, 'Star Two', NULL, 2, 3, 0, NULL, 2, 1),
  (16, 'Excluded', NULL, 1, 2, 0, 'X', 2, 1),
  (17, 'Included', NULL, 1, 2, 0, 'X', 1, 1);
INSERT INTO recommendation VALUES
  (1, 3, 30, 31, 32, 1, 2, 1),
  (1, 2, 20, 21, 22, 1, 1, 2),
  (1, 4, 40, 41, 42, 1, 1, 1),
  (1, 3, 33, 34, 35, 2, 1, 1),
  (1, 5, 50, 51, 52, 2, 1, 3),
  (1, 99, 0, 0, 0, 0, 0, 1),
  (7, 2, 0, 0, 0, 1, 1, 1);
INSERT INTO style VALUES (1, 'Delicious', 'Delicieux', 'Heerlijk', NULL), (2, 'Earthy', 'Terreux', 'Aards', 'Erdig');
INSERT INTO style_recommendation VALUES (1, 1, 1), (2, 1, 2), (2, 2, 1);
)SQL";

class RecommendationStyleExploreTest : public CatalogueTest {
protected:
    // Overriding SetUp replaces the base version, so it has to be called explicitly, before the
    // rows are loaded.
    void SetUp() override
    {
        CatalogueTest::SetUp();
        loadCatalogue(QString::fromUtf8(kRows));
    }

    // Carries nothing but the id, which is enough for the lookups made here.
    static Fragrance fragrance(qint64 id)
    {
        Fragrance f;
        f.fragranceId = id;
        return f;
    }

    static QList<qint64> recommended(const QList<RecommendationPtr>& list)
    {
        return idsOf(list, &Recommendation::recommendationFragranceId);
    }

    static QList<qint64> ids(const QList<FragrancePtr>& list) { return idsOf(list, &Fragrance::fragranceId); }
};

// Covers sorting, removal of duplicates and the gender filter together, because they affect each
// other: the filter decides which rows compete for a fragrance's best line.
TEST_F(RecommendationStyleExploreTest, RecommendationsAreOrderedAndListedOnceAtTheirBestLine)
{
    RecommendationManager manager;
    const auto all = manager.findRecommendationsforFragrance(fragrance(1));
    // Line, then priority, then base name; 3 again on line 2 is dropped; 99 has no fragrance row.
    EXPECT_EQ(recommended(all), (QList<qint64>{4, 2, 3, 5}));
    const RecommendationPtr& alpha = all[2];
    EXPECT_EQ(alpha->parentFragranceId, 1);
    EXPECT_EQ(alpha->familyId, 30);
    EXPECT_EQ(alpha->noteId, 31);
    EXPECT_EQ(alpha->subNoteId, 32);
    EXPECT_EQ(alpha->line, 1);
    EXPECT_EQ(alpha->priority, 2);
    EXPECT_EQ(alpha->genderId, 1);
    // The row supplies no sub family, so the field stays 0.
    EXPECT_EQ(alpha->subFamilyId, 0);

    // Fragrance 2 drops out because its only row has gender 2.
    EXPECT_EQ(recommended(manager.findRecommendationsforFragrance(fragrance(1), 1)), (QList<qint64>{4, 3}));
    EXPECT_EQ(recommended(manager.findRecommendationsforFragrance(fragrance(1), 2)), (QList<qint64>{2}));
    // Fragrance 2 is only ever recommended by others and is no parent itself.
    EXPECT_TRUE(manager.findRecommendationsforFragrance(fragrance(2)).isEmpty());
    EXPECT_TRUE(manager.findRecommendationsforFragrance(fragrance(9), 1).isEmpty());
}

TEST_F(RecommendationStyleExploreTest, StyleOfAFragranceKeepsTheLastRow)
{
    StyleManager manager;
    // Fragrance 1 is linked to styles 1 and 2, and the later link wins.
    const FragranceStylePtr first = manager.styleForFragrance(fragrance(1));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->styleId, 2);
    EXPECT_EQ(first->name, QStringLiteral("Earthy"));
    // The statement is reset between calls, so each fragrance gets its own style.
    setUserLanguage(QStringLiteral("nl"));
    const FragranceStylePtr second = manager.styleForFragrance(fragrance(2));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name, QStringLiteral("Aards"));
    // A fragrance without a linked style gives a null pointer, not an empty style.
    EXPECT_FALSE(manager.styleForFragrance(fragrance(3)));
}

TEST_F(RecommendationStyleExploreTest, StylesAreNamedInTheStoredLanguage)
{
    StyleManager manager;
    setUserLanguage(QStringLiteral("de"));
    const auto german = manager.findAllStyles();
    // Fatal, because the next lines index into the list.
    ASSERT_EQ(german.size(), 2);
    // The base name Delicious is not used as a fallback. Checking isNull matters because an empty
    // string would also compare equal to a null one.
    EXPECT_TRUE(german[0]->name.isNull());  // NULL de_name: no name
    EXPECT_EQ(german[1]->name, QStringLiteral("Erdig"));
    setUserLanguage(QStringLiteral("fr"));
    EXPECT_EQ(namesOf(manager.findAllStyles()), (QStringList{"Delicieux", "Terreux"}));

    // French is still the stored language here, so Earthy instead of Terreux shows that this
    // lookup ignores it.
    const FragranceStylePtr style = manager.findStyle(2);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->styleId, 2);
    EXPECT_EQ(style->name, QStringLiteral("Earthy"));  // always the base name
    EXPECT_FALSE(manager.findStyle(9));
}

TEST_F(RecommendationStyleExploreTest, StylePictures)
{
    // Ids 1 to 8 have pictures. The last two entries, 0 and 9, lie just outside that range at
    // either end.
    const struct {
        qint64 id;
        const char* button;
        const char* header;
    } cases[] = {{1, "button_delicious", "header_delicious"}, {2, "button_earthy", "header_earthy"},
                 {3, "button_elegant", "header_elegant"},     {4, "button_fresh", "header_fresh"},
                 {5, "button_funfruity", "header_funfruity"}, {6, "button_romantic", "header_romantic"},
                 {7, "button_sensual", "header_sensual"},     {8, "button_sauve", "header_sauve"},
                 {0, nullptr, nullptr},                       {9, nullptr, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        FragranceStyle style;
        style.styleId = c.id;
        EXPECT_EQ(StyleManager::imageForStyle(style), c.button ? QString::fromLatin1(c.button) : QString());
        EXPECT_EQ(StyleManager::headerImageForStyle(style), c.header ? QString::fromLatin1(c.header) : QString());
        // QString treats null and empty as equal, so the comparisons above would accept an empty
        // name for an unknown style. This check insists on null.
        EXPECT_EQ(StyleManager::imageForStyle(style).isNull(), c.button == nullptr);
    }
}

// Group 1 is told apart by two near twins: 16 and 17 share family 2 and sub note X, but only 17,
// with gender 1, is listed. Fragrance 15 has gender 2 and is still listed, through family 3, as
// the gender condition doesn't reach that alternative.
TEST_F(RecommendationStyleExploreTest, ExploreGroupsKeepStockedFragrancesSortedByName)
{
    ExploreManager manager;
    // Family 7 or 8; 13 is not stocked; names compare without case.
    EXPECT_EQ(namesOf(manager.findFragrancesForSearchType(0, QStringLiteral("en"))),
              (QStringList{"a", "B", "c", "zz"}));
    // The stored language names the records, and the sort follows the names.
    setUserLanguage(QStringLiteral("fr"));
    // Only 14 has a French name, A la francaise, which moves it from last place to second, after
    // a. The others keep their base names. The "en" argument has no effect on this.
    EXPECT_EQ(ids(manager.findFragrancesForSearchType(0, QStringLiteral("en"))), (QList<qint64>{12, 14, 11, 10}));
    // Needed for the group 7 check below: in French, 14 would sort before 15.
    setUserLanguage(QStringLiteral("en"));
    // Group 1: the gender condition binds only to the last alternative.
    EXPECT_EQ(ids(manager.findFragrancesForSearchType(1, QStringLiteral("en"))), (QList<qint64>{17, 15}));
    // Both belong to brand 2, the only one with celebrity set.
    EXPECT_EQ(ids(manager.findFragrancesForSearchType(7, QStringLiteral("en"))), (QList<qint64>{15, 14}));
    // Numbers beyond either end of the groups give an empty list.
    EXPECT_TRUE(manager.findFragrancesForSearchType(8, QStringLiteral("en")).isEmpty());
    EXPECT_TRUE(manager.findFragrancesForSearchType(-1, QStringLiteral("en")).isEmpty());
}

TEST_F(RecommendationStyleExploreTest, ExploreQueryRunsOnlyOneReadOnlyStatement)
{
    // An empty result alone is ambiguous, as refused SQL and broken SQL both give one. The log
    // flag tells them apart.
    struct Case {
        const char* label;
        const char* sql;
        QList<qint64> ids;
        bool refused;  // logs the refusal
    };
    const Case cases[] = {
        {"a select", "select * from fragrance where family_id = 7", {11, 10, 14}, false},
        {"trailing semicolon and space", "  select f.* from fragrance f where f.family_id = 8 ;\n", {12}, false},
        {"delete", "delete from fragrance", {}, true},
        {"update", "update fragrance set stocked = 0", {}, true},
        {"second statement", "select * from fragrance; delete from fragrance", {}, true},
        {"drop", "drop table fragrance", {}, true},
        {"transaction control", "begin", {}, true},
        {"attach", "attach database ':memory:' as other", {}, true},
        {"pragma that may write", "pragma optimize", {}, true},
        {"pragma that reads", "pragma table_info(fragrance)", {}, true},
        {"a common table expression", "with s as (select * from fragrance where family_id = 8) select * from s", {12},
         false},
        {"empty text", "", {}, true},
        {"wrong SQL", "selec * from fragrance", {}, false},
        {"missing table", "select * from perfume", {}, false},
    };
    ExploreManager manager;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Created anew for each case, so a refusal logged by an earlier one can't satisfy a later
        // check.
        LogCapture log;
        EXPECT_EQ(ids(manager.findFragrancesUsingQuery(QString::fromUtf8(c.sql), QStringLiteral("en"))), c.ids);
        EXPECT_EQ(log.contains(QStringLiteral("explore query refused")), c.refused);
    }
    // Closing the shared connection first means the count below is read from the file itself, not
    // from state held by that connection.
    DatabaseHelper::sharedInstance().closeDatabase();
    // Of the 13 fragrances loaded, one is not stocked, which leaves 12. A delete, update or drop
    // that got through would change this result.
    EXPECT_EQ(queryValue(catalogueFile(), QStringLiteral("select count(*) from fragrance where stocked = 1")),
              QStringLiteral("12"));
}

TEST_F(RecommendationStyleExploreTest, ExploreQueryStatementEndsWithTheCall)
{
    ExploreManager manager;
    // Kept as bytes so that it can be compared with the exact text SQLite stores for a prepared
    // statement.
    const QByteArray sql = "select * from fragrance where family_id = 8";
    EXPECT_EQ(manager.findFragrancesUsingQuery(QString::fromLatin1(sql), QStringLiteral("en")).size(), 1);
    EXPECT_EQ(manager.findFragrancesForSearchType(0, QStringLiteral("en")).size(), 4);

    // Held to the end of the test, so that nobody else who takes this lock can use the connection
    // while its statement list is walked.
    DatabaseHelper::Lock guard = DatabaseHelper::lock();
    sqlite3* db = DatabaseHelper::sharedInstance().database();
    QList<QByteArray> open;
    // Passing null gives the first statement on the connection, and each one leads to the next.
    // Only statements not yet finalized are listed.
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st != nullptr; st = sqlite3_next_stmt(db, st)) {
        open.append(QByteArray(sqlite3_sql(st)));
    }
    // Free SQL can differ on each call, so its statement must be finalized with the call instead
    // of piling up.
    EXPECT_FALSE(open.contains(sql));
    // The fixed query of group 0 stays prepared after its call. Finding it also proves that the
    // walk sees open statements, so the check above can't pass on an empty list.
    EXPECT_TRUE(open.contains(QByteArray("select * from fragrance where family_id in (7, 8)")));
}

}  // namespace
