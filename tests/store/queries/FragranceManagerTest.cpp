/*
 * Checks how fragrance rows are found, ordered, named and turned into records. Each test starts
 * from the same small catalogue, which a few replace with their own through loadCatalogue, and
 * then compares ids and names from a FragranceManager with values worked out by hand. Two rules
 * run through the tests: the text search names rows in the stored user language, while the other
 * lists and lookups follow the language argument. Brands are attached to the records as separate
 * objects, and a brand the catalogue lacks leaves a null pointer.
 */
#include "tests/store/queries/CatalogueFixture.h"

#include "store/FragranceManager.h"
#include "store/NoteConsolidatedManager.h"

#include <QSet>

using namespace kivo;
using namespace kivo::test;

namespace {

// The rows are chosen for their gaps. Fragrance 2 is the one not stocked, 4 and 7 have no base
// name, though 7 has a French one, and 5 has no search text and points to brand 99, which does not
// exist. Fragrance 3 is recommended twice for family 4, with priorities 2 and 5. Changing a value
// here shifts expected lists in several tests.
const char* kFragranceRows = R"SQL(
INSERT INTO brand (id, name, celebrity, eng_search, consolidated_brand_id) VALUES
  (1, 'Acme', 0, 'acme', 10), (2, 'Bloom', 0, 'bloom', 10), (3, 'Cedar', 1, 'cedar', 11);
INSERT INTO fragrance (id, name, brand_id, brand_name, eng_search, brand_search, stocked, fr_name, nl_name, de_name,
                       external_product_id, note_id, new, online_only) VALUES
  (1, 'Rose Noir', 1, 'Acme', 'ROSE NOIR', 'ACME', 1, 'Rose Noire', NULL, 'Schwarze Rose', '12', 5, 0, 0),
  (2, 'Amber Rose', 2, 'Bloom', 'AMBER ROSE', 'BLOOM', 0, 'Ambre Rose', 'Amber Roos', NULL, '123', 5, 0, 0),
  (3, 'Citrus', 1, 'Acme', 'CITRUS', 'ACME', 1, NULL, NULL, NULL, '12-A', 5, 0, 0),
  (4, NULL, 3, 'Cedar', 'ZEST', 'CEDAR', 1, NULL, NULL, NULL, '9', 0, 0, 0),
  (5, 'Bergamot', 99, NULL, NULL, NULL, 1, NULL, NULL, NULL, '212', 0, 0, 0),
  (6, 'Zed 50%', 2, 'Bloom', 'ZED 50% OFF', 'BLOOM', 1, 'Zed', NULL, NULL, NULL, 0, 0, 0),
  (7, NULL, 1, 'Acme', 'NAMELESS', 'ACME', 1, 'Sans Nom', NULL, NULL, NULL, 0, 0, 0);
INSERT INTO family_recommendation (family_id, fragrance_id, priority) VALUES
  (4, 3, 2), (4, 1, 1), (4, 2, 1), (4, 3, 5), (4, 6, 1), (8, 2, 1);
INSERT INTO style_recommendation (style_id, fragrance_id, priority) VALUES (2, 6, 1), (2, 1, 1), (2, 2, 0);
)SQL";

class FragranceManagerTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        loadCatalogue(QString::fromUtf8(kFragranceRows));
    }

    QList<qint64> ids(const QList<FragrancePtr>& list) { return idsOf(list, &Fragrance::fragranceId); }
};

// One search and its expected result. The stored language and the passed one are separate fields
// so that a case can set them apart and show which of them counts.
struct SearchCase {
    const char* label;
    const char* userLanguage;
    const char* argument;  // the language the caller passes
    const char* term;
    QList<qint64> ids;
    QStringList names;
};

TEST_F(FragranceManagerTest, SearchMatchesOrdersAndNamesByTheStoredLanguage)
{
    // Rows without a translation sort first, as NULL, and are then shown under their base name: in
    // French, Citrus comes before Ambre Rose, and in Dutch, Rose Noir before Amber Roos. The empty
    // term still leaves out row 5, whose search columns are both NULL, and row 4, which has no
    // name in any language. The term "d 5%f" becomes "D 5%F" and finds "ZED 50% OFF", because the
    // percent sign spans the text between 5 and F.
    const SearchCase cases[] = {
        {"lower-case term is upper-cased", "en", "en", "rose", {2, 1}, {"Amber Rose", "Rose Noir"}},
        {"upper-case term", "en", "en", "ROSE", {2, 1}, {"Amber Rose", "Rose Noir"}},
        {"brand search text matches", "en", "en", "acme", {3, 1}, {"Citrus", "Rose Noir"}},
        {"empty term: every searchable named row, stocked or not", "en", "en", "", {2, 3, 1, 6},
         {"Amber Rose", "Citrus", "Rose Noir", "Zed 50%"}},
        {"underscore keeps its LIKE meaning", "en", "en", "r_se", {2, 1}, {"Amber Rose", "Rose Noir"}},
        {"percent keeps its LIKE meaning", "en", "en", "d 5%f", {6}, {"Zed 50%"}},
        {"nameless row left out", "en", "en", "nameless", {}, {}},
        {"nothing matches", "en", "en", "xyz", {}, {}},
        {"French: fr_name order, base-name fallback, translated-only row kept", "fr", "fr", "",
         {3, 2, 1, 7, 6}, {"Citrus", "Ambre Rose", "Rose Noire", "Sans Nom", "Zed"}},
        {"stored language wins over the argument", "fr", "en", "rose", {2, 1}, {"Ambre Rose", "Rose Noire"}},
        {"Dutch", "nl", "nl", "rose", {1, 2}, {"Rose Noir", "Amber Roos"}},
        {"German", "de", "de", "rose", {2, 1}, {"Amber Rose", "Schwarze Rose"}},
        {"unknown code reads the base column", "es", "es", "rose", {2, 1}, {"Amber Rose", "Rose Noir"}},
    };
    // One manager serves all the cases, so a statement cached for one language must not answer a
    // search made after the language changes.
    FragranceManager manager;
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.label);
        setUserLanguage(QString::fromLatin1(c.userLanguage));
        const auto found = manager.findFragrancesForSearchTerm(QString::fromUtf8(c.term), QString::fromLatin1(c.argument));
        EXPECT_EQ(ids(found), c.ids);
        EXPECT_EQ(namesOf(found), c.names);
        // This reports the language the search really used: in the case that stores "fr" and
        // passes "en" it has to be "fr".
        EXPECT_EQ(manager.searchLanguage(), QString::fromLatin1(c.userLanguage));
    }
}

TEST_F(FragranceManagerTest, SearchAttachesBrandsAndSurvivesLanguageSwitches)
{
    FragranceManager manager;
    // There is no search language until the first search has run.
    EXPECT_TRUE(manager.searchLanguage().isNull());
    auto found = manager.findFragrancesForSearchTerm(QStringLiteral("noir"), QStringLiteral("en"));
    ASSERT_EQ(found.size(), 1);
    ASSERT_TRUE(found[0]->brand);
    EXPECT_EQ(found[0]->brand->brandName, QStringLiteral("Acme"));
    EXPECT_EQ(found[0]->brandName, QStringLiteral("Acme"));

    // "noir" still matches in French because the term is compared with the English search text;
    // only the name shown changes. Going back to English afterwards shows that the French
    // statement is not kept in use.
    setUserLanguage(QStringLiteral("fr"));
    found = manager.findFragrancesForSearchTerm(QStringLiteral("noir"), QStringLiteral("fr"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->name, QStringLiteral("Rose Noire"));

    setUserLanguage(QStringLiteral("en"));
    found = manager.findFragrancesForSearchTerm(QStringLiteral("noir"), QStringLiteral("en"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->name, QStringLiteral("Rose Noir"));
}

TEST_F(FragranceManagerTest, RowsOfOneBrandGetEqualButSeparateBrandRecords)
{
    FragranceManager manager;
    // 1, 3 and 7 are of brand 1; 5 names a brand the catalogue does not have.
    const auto found = manager.findFragrancesForSearchTerm(QStringLiteral("a"), QStringLiteral("en"));
    QList<BrandPtr> acme;
    for (const FragrancePtr& f : found) {
        if (f->brandId == 1) {
            ASSERT_TRUE(f->brand);
            acme.append(f->brand);
        }
    }
    // Brand 1 matches on its brand search text "ACME" for rows 1, 3 and 7, but 7 has no base name
    // and drops out of an English search, which leaves two.
    ASSERT_EQ(acme.size(), 2);
    // Equal content in different objects: a caller that changes the brand of one fragrance does
    // not alter that of another.
    EXPECT_NE(acme[0].get(), acme[1].get());
    EXPECT_EQ(acme[0]->description(), acme[1]->description());
    EXPECT_EQ(acme[1]->brandName, QStringLiteral("Acme"));

    const auto all = manager.allFragrancesForLanguage(QStringLiteral("en"));
    for (const FragrancePtr& f : all) {
        // Row 5 is in this list with brand id 99, so it is the one record expected to have no
        // brand.
        EXPECT_EQ(static_cast<bool>(f->brand), f->brandId != 99) << f->fragranceId;
    }
}

TEST_F(FragranceManagerTest, ListsFilterOnStockAndKeepTheirOrder)
{
    FragranceManager manager;
    Family family;
    // The stocked rows of family 4 are 1 and 6 at priority 1, then 3 at priorities 2 and 5. Rose
    // Noir sorts before Zed 50%, which settles the tie between 1 and 6.
    family.familyId = 4;
    // Priority, then base name; not-stocked 2 left out; 3 recommended twice is listed twice.
    EXPECT_EQ(ids(manager.findFragrancesForFamily(family, QStringLiteral("en"))), (QList<qint64>{1, 6, 3, 3}));
    // The only recommendation for family 8 is fragrance 2, which is not stocked, so the list is
    // empty.
    family.familyId = 8;
    EXPECT_TRUE(manager.findFragrancesForFamily(family, QStringLiteral("en")).isEmpty());

    // French is passed to show that it does not affect the order: sorted by French name, the list
    // would be 3, 1, 7, since 3 has none and 7 is "Sans Nom".
    Brand brand;
    brand.brandId = 1;
    // Base-name order, nameless rows kept (NULL sorts first).
    EXPECT_EQ(ids(manager.findFragrancesForBrand(brand, QStringLiteral("fr"))), (QList<qint64>{7, 3, 1}));

    Note note;
    note.noteId = 5;
    EXPECT_EQ(ids(manager.findFragrancesForNote(note, QStringLiteral("en"))), (QList<qint64>{3, 1}));

    // Fragrance 2 has the leading priority 0 but is not stocked. The stored language is still
    // English here, so the French names can only come from the argument.
    FragranceStyle style;
    style.styleId = 2;
    const auto styled = manager.findFragrancesForFragranceStyle(style, QStringLiteral("fr"));
    EXPECT_EQ(ids(styled), (QList<qint64>{1, 6}));
    EXPECT_EQ(namesOf(styled), (QStringList{"Rose Noire", "Zed"}));

    const auto all = ids(manager.allFragrancesForLanguage(QStringLiteral("en")));
    // No order is checked for this list, so the ids are compared as a set. A set hides duplicates,
    // which is why the size is checked as well.
    EXPECT_EQ(QSet<qint64>(all.begin(), all.end()), (QSet<qint64>{1, 3, 4, 5, 6, 7}));
    EXPECT_EQ(all.size(), 6);
}

TEST_F(FragranceManagerTest, ProductCodeIsAPrefixMatchInBaseNameOrder)
{
    FragranceManager manager;
    // Codes "12", "123" and "12-A" all begin with the term, and the not-stocked row 2 is kept,
    // unlike in the lists by family, brand, note or style. Names are French, yet the order follows
    // the base names.
    const auto found = manager.findFragrancesForEpos(QStringLiteral("12"), QStringLiteral("fr"));
    EXPECT_EQ(ids(found), (QList<qint64>{2, 3, 1}));  // Amber Rose, Citrus, Rose Noir; 212 is not a prefix match
    EXPECT_EQ(found[0]->name, QStringLiteral("Ambre Rose"));
    EXPECT_FALSE(found[0]->stocked);
    // The stored code is "12-A", so the match ignores case.
    EXPECT_EQ(ids(manager.findFragrancesForEpos(QStringLiteral("12-a"), QStringLiteral("en"))), (QList<qint64>{3}));
    EXPECT_TRUE(manager.findFragrancesForEpos(QStringLiteral("77"), QStringLiteral("en")).isEmpty());
}

TEST_F(FragranceManagerTest, FindFragranceByIdStockedOrNot)
{
    FragranceManager manager;
    const FragrancePtr notStocked = manager.findFragrance(2, QStringLiteral("nl"));
    ASSERT_TRUE(notStocked);
    EXPECT_FALSE(notStocked->stocked);
    EXPECT_EQ(notStocked->name, QStringLiteral("Amber Roos"));
    // safeName holds the base column whatever language was asked for.
    EXPECT_EQ(notStocked->safeName, QStringLiteral("Amber Rose"));
    ASSERT_TRUE(notStocked->brand);
    EXPECT_EQ(notStocked->brand->brandId, 2);

    // A missing brand does not hide the fragrance: the record comes back with its brand id and a
    // null brand pointer.
    const FragrancePtr noBrand = manager.findFragrance(5, QStringLiteral("en"));
    ASSERT_TRUE(noBrand);
    EXPECT_FALSE(noBrand->brand);
    EXPECT_EQ(noBrand->brandId, 99);

    EXPECT_FALSE(manager.findFragrance(999, QStringLiteral("en")));
}

TEST_F(FragranceManagerTest, RowToRecordFillsEveryField)
{
    // This insert names no columns, so its 32 values must stay in the table's column order. Nearly
    // every value differs from its neighbours, so a column read from the wrong position fails a
    // check below.
    loadCatalogue(QStringLiteral(
        "INSERT INTO brand (id, name) VALUES (4, 'Dune');"
        "INSERT INTO fragrance VALUES (42, 'Base', 'bayz', 4, 'Dune', 2, 6, 7, 8, 'Y', 'bites', 'FR', 3, 2011,"
        " 'xl.png', 'l.png', 'm.png', 's.png', 'BASE', 'DUNE', 1, 77, 1, 2, 1300000000.5, 0, 'EP-1', 'Fr', 'Nl',"
        " 1, 1, 'De');"
        "INSERT INTO fragrance (id, name, stocked) VALUES (43, 'Undated', 1);"));
    FragranceManager manager;
    const FragrancePtr f = manager.findFragrance(42, QStringLiteral("de"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->fragranceId, 42);
    EXPECT_EQ(f->name, QStringLiteral("De"));
    EXPECT_EQ(f->safeName, QStringLiteral("Base"));
    EXPECT_EQ(f->phonetic, QStringLiteral("bayz"));
    EXPECT_EQ(f->brandId, 4);
    EXPECT_EQ(f->brandName, QStringLiteral("Dune"));
    EXPECT_EQ(f->genderId, 2);
    EXPECT_EQ(f->familyId, 6);
    EXPECT_EQ(f->subFamilyId, 7);
    EXPECT_EQ(f->noteId, 8);
    EXPECT_EQ(f->subNoteId, QStringLiteral("Y"));
    EXPECT_EQ(f->salesbites, QStringLiteral("bites"));
    EXPECT_EQ(f->country, QStringLiteral("FR"));
    EXPECT_EQ(f->month, 3);
    EXPECT_EQ(f->year, 2011);
    EXPECT_EQ(f->xLargeImage, QStringLiteral("xl.png"));
    EXPECT_EQ(f->largeImage, QStringLiteral("l.png"));
    EXPECT_EQ(f->mediumImage, QStringLiteral("m.png"));
    EXPECT_EQ(f->smallImage, QStringLiteral("s.png"));
    EXPECT_EQ(f->engSearch, QStringLiteral("BASE"));
    EXPECT_TRUE(f->showNotes);
    EXPECT_EQ(f->storyId, 77);
    // These two are read as numbers, not as flags: the row holds 1 and 2, and the 2 must come
    // through unchanged.
    EXPECT_EQ(f->limited, 1);
    EXPECT_EQ(f->discontinued, 2);
    ASSERT_TRUE(f->lastModifiedOn);
    // The column holds seconds with a fraction: 1300000000.5 becomes 1300000000500 milliseconds,
    // so the half second is kept.
    EXPECT_EQ(f->lastModifiedOn->toMSecsSinceEpoch(), 1300000000500LL);
    EXPECT_FALSE(f->stocked);
    EXPECT_EQ(f->externalProductId, QStringLiteral("EP-1"));
    EXPECT_TRUE(f->newFragrance);
    EXPECT_TRUE(f->onlineOnly);
    ASSERT_TRUE(f->brand);
    EXPECT_EQ(f->brand->brandName, QStringLiteral("Dune"));

    // A NULL date is read as 0 seconds and gives a date at the epoch, not an absent one, whereas
    // NULL text stays a null string.
    const FragrancePtr undated = manager.findFragrance(43, QStringLiteral("en"));
    ASSERT_TRUE(undated && undated->lastModifiedOn);
    EXPECT_EQ(undated->lastModifiedOn->toMSecsSinceEpoch(), 0);
    EXPECT_TRUE(undated->phonetic.isNull());
}

// Older catalogues have fewer fragrance columns; the column count of the row
// decides which of new, online_only and de_name are read.
TEST_F(FragranceManagerTest, ColumnCountDecidesTheOptionalColumns)
{
    // Both lists run in table order, so cutting them at the same length gives an older table and a
    // row that fits it.
    const QStringList columns = {
        "id INTEGER", "name TEXT", "phonetic TEXT", "brand_id INTEGER", "brand_name TEXT", "gender_id INTEGER",
        "family_id INTEGER", "sub_family_id INTEGER", "note_id INTEGER", "sub_note_id TEXT", "salesbites TEXT",
        "country TEXT", "month INTEGER", "year INTEGER", "xlarge_image TEXT", "large_image TEXT",
        "medium_image TEXT", "small_image TEXT", "eng_search TEXT", "brand_search TEXT", "show_notes INTEGER",
        "story_id INTEGER", "limited INTEGER", "discontinued INTEGER", "last_modified REAL", "stocked INTEGER",
        "external_product_id TEXT", "fr_name TEXT", "nl_name TEXT", "new INTEGER", "online_only INTEGER",
        "de_name TEXT"};
    const QStringList values = {"1", "'Base'", "NULL", "7", "NULL", "0", "0", "0", "0", "NULL", "NULL", "NULL",
                                "0", "0", "NULL", "NULL", "NULL", "NULL", "'BASE'", "NULL", "0", "0", "0", "0",
                                "0", "1", "NULL", "NULL", "NULL", "1", "1", "'Deutsch'"};
    struct Case {
        int columns;
        bool flags;
        const char* germanName;
    };
    // At 29 columns the table ends with nl_name. At 30 it has new, set to 1, but the flag still
    // reads false, because new and online_only are read only when both are there, from 31 on. The
    // 32nd column adds de_name.
    const Case cases[] = {{29, false, "Base"}, {30, false, "Base"}, {31, true, "Base"}, {32, true, "Deutsch"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        loadCatalogue(QStringLiteral("DROP TABLE fragrance; CREATE TABLE fragrance (%1); INSERT INTO fragrance VALUES (%2);"
                                     "INSERT INTO brand (id, name, niche) VALUES (7, 'Seven', 1);"
                                     "INSERT INTO note_consolidated_fragrance_link VALUES (1, 1);")
                          .arg(columns.mid(0, c.columns).join(QStringLiteral(", ")),
                               values.mid(0, c.columns).join(QStringLiteral(", "))));
        FragranceManager manager;
        const FragrancePtr f = manager.findFragrance(1, QStringLiteral("de"));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->newFragrance, c.flags);
        EXPECT_EQ(f->onlineOnly, c.flags);
        EXPECT_EQ(f->name, QString::fromLatin1(c.germanName));
        // The ingredient lists select the brand columns after the fragrance's:
        // those are not read as new, online_only or de_name.
        NoteConsolidated ingredient;
        ingredient.noteConsolidatedId = 1;
        const auto linked = NoteConsolidatedManager().findFragrancesForNoteConsolidated(ingredient, QStringLiteral("de"));
        ASSERT_EQ(linked.size(), 1);
        EXPECT_EQ(linked[0]->newFragrance, c.flags);
        EXPECT_EQ(linked[0]->onlineOnly, c.flags);
        EXPECT_EQ(linked[0]->name, QString::fromLatin1(c.germanName));
        ASSERT_TRUE(linked[0]->brand);
        EXPECT_EQ(linked[0]->brand->brandName, QStringLiteral("Seven"));
        // The search goes by the stored language, so passing "de" alone would not reach the German
        // statement. English is restored below so that the next round starts from the same state.
        setUserLanguage(QStringLiteral("de"));
        const auto found = manager.findFragrancesForSearchTerm(QStringLiteral("base"), QStringLiteral("de"));
        // Without a de_name column the German search statement cannot be prepared.
        EXPECT_EQ(found.size(), c.columns >= 32 ? 1 : 0);
        setUserLanguage(QStringLiteral("en"));
    }
}

TEST_F(FragranceManagerTest, MissingTableGivesNothing)
{
    // The schema is written first and the table then dropped, so each query fails to prepare. A
    // single lookup then gives a null pointer and a list comes back empty.
    loadCatalogue(QStringLiteral("DROP TABLE fragrance;"));
    FragranceManager manager;
    EXPECT_FALSE(manager.findFragrance(1, QStringLiteral("en")));
    EXPECT_TRUE(manager.findFragrancesForSearchTerm(QStringLiteral("a"), QStringLiteral("en")).isEmpty());
    EXPECT_TRUE(manager.allFragrancesForLanguage(QStringLiteral("en")).isEmpty());
}

}  // namespace
