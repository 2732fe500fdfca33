/*
 * Checks the lookups around the fragrances: brands and their groups, families, genders, notes,
 * stories, accords, pyramids, people and companies, and the tables that link them. Each test
 * starts from a freshly written copy of one set of rows, queries the managers and compares ids,
 * names and dates with that set. Which language counts depends on the method: some follow the
 * argument, others the stored user language, so tests often set the two apart. Tests that empty a
 * link table do so last for that table, since later lookups in the same test would find nothing.
 */
#include "tests/store/queries/CatalogueFixture.h"

#include "store/AccordFragranceLinkManager.h"
#include "store/AccordManager.h"
#include "store/AccordTypeManager.h"
#include "store/BottleDesignerFragranceLinkManager.h"
#include "store/BottleDesignerManager.h"
#include "store/BrandManager.h"
#include "store/CreativeDirectionManager.h"
#include "store/FamilyManager.h"
#include "store/GenderManager.h"
#include "store/NoteConsolidatedManager.h"
#include "store/NoteManager.h"
#include "store/OwnerManager.h"
#include "store/PerfumerFragranceLinkManager.h"
#include "store/PerfumerManager.h"
#include "store/PyramidFragranceLinkManager.h"
#include "store/PyramidManager.h"
#include "store/PyramidTypeManager.h"
#include "store/StoryManager.h"
#include "store/SubNoteManager.h"
#include "store/SupplierFragranceLinkManager.h"
#include "store/SupplierManager.h"

using namespace kivo;
using namespace kivo::test;

namespace {

// Most inserts name no columns, so the values must keep the table's order. Gaps are deliberate:
// fragrance 3 has an unknown brand, brand 4 has no search text, note 4 has only a French name and
// pyramid 6 points to a missing note. Link rows carry different dates, such as 42 and 43 for the
// two perfumers of fragrance 1, so checking a date shows which row was read.
const char* kLookupRows = R"SQL(
INSERT INTO consolidated_brand VALUES (10, 'Zeta Group'), (11, 'Alpha Group'), (12, 'Quiet Group');
INSERT INTO brand VALUES
  (1, 'Acme', 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 5, 1000.25, 'acme', 10),
  (2, 'Bloom', 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 6, NULL, 'bloom acme', 10),
  (3, 'Cedar', 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 'cedar', 11),
  (4, 'Dull', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, NULL, 12);
INSERT INTO fragrance (id, name, brand_id, stocked, fr_name) VALUES
  (1, 'Rose Noir', 1, 1, 'Rose Noire'), (2, 'Amber Rose', 2, 0, 'Ambre Rose'), (3, 'No Brand', 99, 1, NULL),
  (4, 'Cedar Wood', 3, 1, NULL);
INSERT INTO family VALUES (4, 'Floral', 'flowers', 'not read', 'Floral FR', NULL, 'Blumig', 1000);
INSERT INTO gender VALUES (1, 'Feminine', 5), (2, 'Masculine', 6);
INSERT INTO note VALUES (5, 'Rose', 'Rose FR', 'Roos', NULL, 3, 10);
INSERT INTO sub_note VALUES ('Y', 'Yuzu', 7);
INSERT INTO story VALUES (77, 'Base story', 'Histoire', NULL, 'Geschichte', 9);
INSERT INTO note_consolidated VALUES
  (1, 'Rose', 'Rose FR', 'Roos', 'Rose DE', 0), (2, 'Amber', 'Ambre', 'Amber NL', 'Bernstein', 0),
  (3, 'Musk', 'Musc', NULL, 'Moschus', 0), (4, NULL, 'Violette', NULL, NULL, 0);
INSERT INTO note_consolidated_fragrance_link VALUES (1, 2), (1, 1), (1, 1), (1, 3), (2, 1);
INSERT INTO accord VALUES (1, 'Woody', 100, 7), (2, 'Floral Woody', NULL, 8), (3, 'Citrus', 0, 9);
INSERT INTO accord_type VALUES (1, 'Main'), (2, 'Secondary');
INSERT INTO accord_fragrance_link VALUES (2, 1, 1, 0, 1, 11, 7), (1, 1, 2, 2, 0, 12, 7), (1, 3, 1, 0, 0, 13, 9);
INSERT INTO pyramid VALUES (5, 'Top Rose', 50, 1), (6, 'Orphan', 60, 99);
INSERT INTO pyramid_type VALUES (1, 'Top', 3);
INSERT INTO pyramid_fragrance_link VALUES (5, 1, 1, 1, 0, 20, 1), (5, 2, 2, 0, 3, 21, 1), (6, 1, 4, 0, 0, 22, 99);
INSERT INTO creative_direction VALUES (1, 'Bold', 30);
INSERT INTO owner VALUES (5, 'Owner Co', 'http://owner.example', 31);
INSERT INTO supplier VALUES (8, 'Supply Co', NULL, 32);
INSERT INTO bottle_designer VALUES (9, 'Glass Studio', 'http://glass.example', 33);
INSERT INTO perfumer VALUES (3, 'Anne Nose', 34), (4, 'Bob Nosey', 35), (5, 'Carla', 36);
INSERT INTO supplier_fragrance_link VALUES (8, 1, 40), (8, 2, 41);
INSERT INTO perfumer_fragrance_link VALUES (3, 1, 42), (4, 1, 43);
INSERT INTO bottle_designer_fragrance_link VALUES (1, 9, 44), (2, 9, 45);
)SQL";

// Returns -1 for an absent date, so that it differs from a date at the epoch, which is what a NULL
// column gives and which returns 0.
qint64 secondsOf(const Date& date)
{
    return date ? date->toSecsSinceEpoch() : -1;
}

class LookupTest : public CatalogueTest {
protected:
    // The catalogue is written again for each test, so a deleteAll in one does not reach the next.
    void SetUp() override
    {
        CatalogueTest::SetUp();
        loadCatalogue(QString::fromUtf8(kLookupRows));
    }
};

// --- brands ---------------------------------------------------------------

TEST_F(LookupTest, FindBrandReadsAllEighteenColumns)
{
    BrandManager manager;
    const BrandPtr acme = manager.findBrand(1, QStringLiteral("fr"));
    ASSERT_TRUE(acme);
    EXPECT_EQ(acme->brandId, 1);
    EXPECT_EQ(acme->brandName, QStringLiteral("Acme"));
    // The flags alternate in Acme's row, so reading them one column too early or too late turns
    // the whole list round.
    EXPECT_EQ((QList<bool>{acme->isNiche(), acme->isSelective(), acme->isMass(), acme->isMasstige(),
                           acme->isDirectRetail(), acme->isArtist(), acme->isAutomobile(), acme->isCelebrity(),
                           acme->isFashionDesigner(), acme->isFashionRetailer(), acme->isLuxury(), acme->isSporty()}),
              (QList<bool>{true, false, true, false, true, false, true, false, true, false, true, false}));
    EXPECT_EQ(acme->ownerId, 5);
    ASSERT_TRUE(acme->lastModifiedOn);
    // The date column holds seconds: 1000.25 becomes 1000250 milliseconds.
    EXPECT_EQ(acme->lastModifiedOn->toMSecsSinceEpoch(), 1000250);
    EXPECT_EQ(acme->engSearch, QStringLiteral("acme"));
    EXPECT_EQ(acme->consolidatedBrandId, 10);
    // Bloom's date is NULL and comes back as the epoch; an absent date would give -1 here.
    EXPECT_EQ(secondsOf(manager.findBrand(2, QStringLiteral("en"))->lastModifiedOn), 0);
    EXPECT_FALSE(manager.findBrand(99, QStringLiteral("en")));
}

TEST_F(LookupTest, BrandSearchListsBrandsOrGroups)
{
    using Kind = BrandManager::BrandKind;
    // One search, the kind of record to list and the expected ids. The ids are those of brands for
    // Single and of groups for Consolidated.
    struct Case {
        const char* label;
        const char* term;
        Kind kind;
        QList<qint64> ids;
    };
    // "ac" is found in "acme" and in "bloom acme", whose brands both belong to group 10, so the
    // group search lists 10 once. Brand 4 has NULL search text and matches nothing, not even the
    // empty term, and its group 12 is missing for the same reason. Groups sort by their own name:
    // Alpha Group, 11, comes before Zeta Group, 10. "a%e" misses "cedar" because no e follows its
    // a.
    const Case cases[] = {
        {"single brands by name", "ac", Kind::Single, {1, 2}},
        {"term is lower-cased", "ACME", Kind::Single, {1, 2}},
        {"group listed once for two matching members", "ac", Kind::Consolidated, {10}},
        {"empty term: every brand with a search text", "", Kind::Single, {1, 2, 3}},
        {"empty term: groups by group name", "", Kind::Consolidated, {11, 10}},
        {"underscore is a wildcard", "c_dar", Kind::Single, {3}},
        {"percent is a wildcard", "a%e", Kind::Single, {1, 2}},
        {"switch back to single brands", "cedar", Kind::Single, {3}},
        {"nothing matches", "xyz", Kind::Consolidated, {}},
    };
    // The same manager goes from single brands to groups and back, so a search must not reuse the
    // statement or record type of the kind asked for before.
    BrandManager manager;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto found = manager.findBrandsForSearchTerm(QString::fromUtf8(c.term), QStringLiteral("en"), c.kind);
        QList<qint64> ids;
        for (const auto& record : found) {
            if (c.kind == Kind::Consolidated) {
                // Both kinds come back in one list type, so the cast is what shows that the right
                // kind of record was built; a wrong one gives a null pointer and ends the test.
                auto group = std::dynamic_pointer_cast<BrandConsolidated>(record);
                ASSERT_TRUE(group);
                ids.append(group->consolidatedBrandId);
            } else {
                auto brand = std::dynamic_pointer_cast<Brand>(record);
                ASSERT_TRUE(brand);
                ids.append(brand->brandId);
            }
        }
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(LookupTest, BrandGroupsAndCelebrities)
{
    BrandManager manager;
    BrandConsolidated group;
    group.consolidatedBrandId = 10;
    EXPECT_EQ(idsOf(manager.findBrandsForConsolidatedBrand(group), &Brand::brandId), (QList<qint64>{1, 2}));
    // Cedar has the celebrity flag as its only flag, while Acme lacks it, so a query on a
    // neighbouring flag column would not give this pair.
    EXPECT_EQ(idsOf(manager.findCelebrityBrands(), &Brand::brandId), (QList<qint64>{2, 3}));
    // Groups have a single name column, so the language passed makes no difference to the name.
    const BrandConsolidatedPtr alpha = manager.findBrandConsolidated(11, QStringLiteral("de"));
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->name, QStringLiteral("Alpha Group"));
    EXPECT_FALSE(manager.findBrandConsolidated(99, QStringLiteral("en")));
}

// --- families, genders, notes, sub-notes, stories --------------------------

TEST_F(LookupTest, TranslatedLookupsHaveNoFallback)
{
    FamilyManager families;
    struct Case {
        const char* language;
        const char* familyName;  // nullptr: absent
        const char* story;
    };
    // The Dutch columns are NULL in both tables, and the names stay null instead of falling back
    // to the base text as fragrance names do. A code without a column of its own, "es", reads the
    // base column. The stored language remains English throughout, so these lookups follow the
    // argument.
    const Case cases[] = {{"en", "Floral", "Base story"},
                          {"fr", "Floral FR", "Histoire"},
                          {"nl", nullptr, nullptr},
                          {"de", "Blumig", "Geschichte"},
                          {"es", "Floral", "Base story"}};
    StoryManager stories;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const FamilyPtr family = families.findFamily(4, QString::fromLatin1(c.language));
        ASSERT_TRUE(family);
        EXPECT_EQ(family->familyName, c.familyName ? QString::fromUtf8(c.familyName) : QString());
        // A null QString compares equal to an empty one, so the comparison above cannot tell them
        // apart; this check requires a real null.
        EXPECT_EQ(family->familyName.isNull(), c.familyName == nullptr);
        // The base name stays available here in every language, which gives callers something to
        // show when the translation is missing.
        EXPECT_EQ(family->safeName, QStringLiteral("Floral"));
        EXPECT_EQ(family->familyGroup, QStringLiteral("flowers"));
        EXPECT_EQ(secondsOf(family->lastModifiedOn), 1000);

        const StoryPtr story = stories.findStory(77, QString::fromLatin1(c.language));
        ASSERT_TRUE(story);
        EXPECT_EQ(story->story.isNull(), c.story == nullptr);
        EXPECT_EQ(story->story, c.story ? QString::fromUtf8(c.story) : QString());
        EXPECT_EQ(story->safeStory, QStringLiteral("Base story"));
        EXPECT_EQ(secondsOf(story->lastModifiedOn), 9);
    }
    EXPECT_FALSE(families.findFamily(5, QStringLiteral("en")));
    EXPECT_FALSE(stories.findStory(78, QStringLiteral("en")));
}

TEST_F(LookupTest, GenderNoteAndSubNote)
{
    GenderManager genders;
    const GenderPtr feminine = genders.findGender(1);
    ASSERT_TRUE(feminine);
    EXPECT_TRUE(feminine->isFeminine());
    EXPECT_FALSE(feminine->isMasculine());
    EXPECT_EQ(secondsOf(feminine->lastModifiedOn), 5);
    // The table has genders 1 and 2, so an unknown id gives a null pointer.
    EXPECT_FALSE(genders.findGender(3));

    // The note is named in the stored language, whatever the argument.
    NoteManager notes;
    setUserLanguage(QStringLiteral("nl"));
    NotePtr note = notes.findNote(5, QStringLiteral("en"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->noteName, QStringLiteral("Roos"));
    EXPECT_EQ(note->sortOrder, 3);
    setUserLanguage(QStringLiteral("de"));
    // Note 5 has no German name, and the result is null even though "en" is passed and the base
    // name "Rose" exists.
    EXPECT_TRUE(notes.findNote(5, QStringLiteral("en"))->noteName.isNull());
    EXPECT_FALSE(notes.findNote(6, QStringLiteral("en")));

    SubNoteManager subNotes;
    const SubNotePtr yuzu = subNotes.findSubNote(QStringLiteral("Y"));
    ASSERT_TRUE(yuzu);
    EXPECT_EQ(yuzu->subNote, QStringLiteral("Yuzu"));
    EXPECT_EQ(yuzu->subNoteId, QStringLiteral("Y"));
    EXPECT_FALSE(subNotes.findSubNote(QStringLiteral("Q")));
    // A null id finds no row, just as an unknown id does.
    EXPECT_FALSE(subNotes.findSubNote(QString()));
}

// --- consolidated notes ------------------------------------------------------

TEST_F(LookupTest, NoteSearchFiltersAndOrdersInTheStoredLanguage)
{
    // One search by stored language and term. There is no field for the passed language, since the
    // loop passes the same one each time.
    struct Case {
        const char* label;
        const char* userLanguage;
        const char* term;
        QList<qint64> ids;
        QStringList names;
    };
    // A note is listed only if it has a name in the language used: note 4 appears in French alone,
    // and Musk is absent in Dutch. The German term "e" finds "Bernstein" and "Rose DE" but not
    // "Moschus", which shows that filter and order both use de_name.
    const Case cases[] = {
        {"empty term: every base name, by name", "en", "", {2, 3, 1}, {"Amber", "Musk", "Rose"}},
        {"term is lower-cased", "en", "ROS", {1}, {"Rose"}},
        {"underscore is a wildcard", "en", "r_s", {1}, {"Rose"}},
        {"French by fr_name", "fr", "", {2, 3, 1, 4}, {"Ambre", "Musc", "Rose FR", "Violette"}},
        {"German filters and orders by de_name", "de", "e", {2, 1}, {"Bernstein", "Rose DE"}},
        {"Dutch", "nl", "amber", {2}, {"Amber NL"}},
    };
    NoteConsolidatedManager manager;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        setUserLanguage(QString::fromLatin1(c.userLanguage));
        // The argument differs on purpose: the stored language wins.
        const auto found = manager.findNotesConsolidatedForSearchTerm(QString::fromUtf8(c.term), QStringLiteral("xx"));
        EXPECT_EQ(idsOf(found, &NoteConsolidated::noteConsolidatedId), c.ids);
        EXPECT_EQ(namesOf(found), c.names);
        EXPECT_EQ(manager.searchLanguage(), QString::fromLatin1(c.userLanguage));
    }
    const auto musk = manager.findNotesConsolidatedForSearchTerm(QStringLiteral("musk"), QStringLiteral("en"));
    EXPECT_TRUE(musk.isEmpty());  // the stored language is still Dutch: no "musk" in nl_name
}

TEST_F(LookupTest, NoteLookupsAndTheNotesOfAFragrance)
{
    NoteConsolidatedManager manager;
    // Unlike the search, this lookup follows its argument: English is stored, yet Dutch is read.
    // Musk has no Dutch name, so name is null while safeName still gives the base name.
    const NoteConsolidatedPtr musk = manager.findNoteConsolidated(3, QStringLiteral("nl"));
    ASSERT_TRUE(musk);
    EXPECT_EQ(musk->safeName, QStringLiteral("Musk"));
    EXPECT_TRUE(musk->name.isNull());
    EXPECT_EQ(manager.findNoteConsolidated(3, QStringLiteral("de"))->name, QStringLiteral("Moschus"));
    EXPECT_FALSE(manager.findNoteConsolidated(9, QStringLiteral("en")));

    // Only the id is filled in, which is all this query needs from the fragrance.
    Fragrance fragrance;
    fragrance.fragranceId = 1;
    const auto french = manager.findNotesConsolidatedForFragrance(fragrance, QStringLiteral("fr"));
    ASSERT_EQ(french.size(), 3);  // note 1 is linked twice
    // The order is not by name, as Ambre comes last, and a note linked twice appears twice.
    // Callers that want a note once must remove the repeats themselves.
    EXPECT_EQ(namesOf(french), (QStringList{"Rose FR", "Rose FR", "Ambre"}));
    // This statement reads no German column: German shows the base name.
    EXPECT_EQ(namesOf(manager.findNotesConsolidatedForFragrance(fragrance, QStringLiteral("de"))),
              (QStringList{"Rose", "Rose", "Amber"}));
}

TEST_F(LookupTest, FragrancesOfAnIngredientAreListedOnce)
{
    // Created before the query, so that it captures the messages counted below.
    LogCapture log;
    NoteConsolidatedManager manager;
    NoteConsolidated rose;
    rose.noteConsolidatedId = 1;
    const auto found = manager.findFragrancesForNoteConsolidated(rose, QStringLiteral("fr"));
    // Fragrance 1 is linked twice, 2 is not stocked but listed, 3 has no brand
    // row and so no join row.
    EXPECT_EQ(idsOf(found, &Fragrance::fragranceId), (QList<qint64>{1, 2}));
    EXPECT_EQ(namesOf(found), (QStringList{"Rose Noire", "Ambre Rose"}));
    ASSERT_TRUE(found[0]->brand);
    EXPECT_EQ(found[0]->brand->brandName, QStringLiteral("Acme"));
    // Both statements read the same three rows: the second adds nothing.
    const QStringList messages = log.messages();
    // The three joined rows are fragrance 1 twice and 2 once. They are logged as added once per
    // row, then as not added once per row, yet the list above holds fragrance 1 only once. The
    // count compares whole strings, so an "adding" line is not counted inside a "not adding" one.
    EXPECT_EQ(messages.count(QStringLiteral("adding 1 Rose Noire, 1")), 2);
    EXPECT_EQ(messages.count(QStringLiteral("adding 1 Ambre Rose, 2")), 1);
    EXPECT_EQ(messages.count(QStringLiteral("not adding 1 Rose Noire, 1")), 2);
    EXPECT_EQ(messages.count(QStringLiteral("not adding 1 Ambre Rose, 2")), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("adding 2")));

    // An ingredient without links gives an empty list.
    NoteConsolidated none;
    none.noteConsolidatedId = 42;
    EXPECT_TRUE(manager.findFragrancesForNoteConsolidated(none, QStringLiteral("en")).isEmpty());
}

// --- accords and pyramids ------------------------------------------------------

TEST_F(LookupTest, Accords)
{
    AccordManager manager;
    const AccordPtr woody = manager.findAccord(1);
    ASSERT_TRUE(woody);
    EXPECT_EQ(woody->name, QStringLiteral("Woody"));
    EXPECT_EQ(woody->noteConsolidatedId, 7);
    EXPECT_EQ(secondsOf(woody->lastModifiedOn), 100);
    EXPECT_FALSE(manager.findAccord(4));

    // The term may stand anywhere in the name and its case does not matter: "wood" finds "Woody"
    // and "Floral Woody", listed by name. A null term acts as an empty one and lists all three
    // accords.
    EXPECT_EQ(idsOf(manager.findAccordsForSearchTerm(QStringLiteral("wood")), &Accord::accordId), (QList<qint64>{2, 1}));
    EXPECT_EQ(idsOf(manager.findAccordsForSearchTerm(QString()), &Accord::accordId), (QList<qint64>{3, 2, 1}));
    EXPECT_EQ(manager.findAccordByName(QStringLiteral("Floral Woody"))->accordId, 2);
    // The lookup by name also respects case: "Woody" is in the table, "woody" is not.
    EXPECT_FALSE(manager.findAccordByName(QStringLiteral("woody")));  // exact match

    // Not filtered by stock, in row order, named in the stored language.
    setUserLanguage(QStringLiteral("fr"));
    const auto fragrances = manager.findFragrancesForAccord(*woody);
    EXPECT_EQ(idsOf(fragrances, &Fragrance::fragranceId), (QList<qint64>{2, 1}));
    EXPECT_EQ(namesOf(fragrances), (QStringList{"Ambre Rose", "Rose Noire"}));
}

TEST_F(LookupTest, Pyramids)
{
    PyramidManager manager;
    // Findings by id name a pyramid after its consolidated note in the stored language, so note 1
    // gives "Roos" instead of the row's own "Top Rose".
    setUserLanguage(QStringLiteral("nl"));
    const PyramidPtr top = manager.findPyramid(5);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->name, QStringLiteral("Roos"));  // the consolidated note's name
    EXPECT_EQ(top->noteConsolidatedId, 1);
    EXPECT_EQ(secondsOf(top->lastModifiedOn), 50);
    EXPECT_FALSE(manager.findPyramid(6));  // its consolidated note is missing
    EXPECT_FALSE(manager.findPyramid(7));

    // Fragrance 2 is linked to this pyramid as well, but it is not stocked and is not listed here.
    // The accord list in the test above does include it.
    EXPECT_EQ(idsOf(manager.findFragrancesForPyramid(*top), &Fragrance::fragranceId), (QList<qint64>{1}));
    const auto found = manager.findPyramidsForSearchTerm(QStringLiteral("rose"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->name, QStringLiteral("Top Rose"));  // the pyramid row's own name
    EXPECT_EQ(manager.findPyramidsForSearchTerm(QString()).size(), 2);
    // The search and the lookup by name read the pyramid row itself, so "Orphan" is found although
    // findPyramid gives nothing for it. Its note id 99 is passed on as stored, and a caller cannot
    // assume that the note exists.
    EXPECT_EQ(manager.findPyramidByName(QStringLiteral("Orphan"))->noteConsolidatedId, 99);
    EXPECT_FALSE(manager.findPyramidByName(QStringLiteral("None")));

    AccordTypeManager accordTypes;
    EXPECT_EQ(accordTypes.findAccordType(2)->accordType, QStringLiteral("Secondary"));
    EXPECT_FALSE(accordTypes.findAccordType(3));
    PyramidTypeManager pyramidTypes;
    const PyramidTypePtr level = pyramidTypes.findPyramidType(1);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->type, QStringLiteral("Top"));
    EXPECT_EQ(secondsOf(level->lastModifiedOn), 3);
    EXPECT_FALSE(pyramidTypes.findPyramidType(2));
}

// --- link tables -------------------------------------------------------------

TEST_F(LookupTest, AccordLinks)
{
    AccordFragranceLinkManager manager;
    // The last argument is the accord type. Fragrance 1 has accord 1 with type 2 only, so asking
    // for type 1 just below finds nothing.
    const AccordFragranceLinkPtr link = manager.find(1, 1, 2);
    ASSERT_TRUE(link);
    // The stored value is 2, which a comparison with 1 would miss.
    EXPECT_TRUE(link->isDominant());  // any non-zero value
    EXPECT_FALSE(link->isImpressions());
    EXPECT_EQ(link->noteConsolidatedId, 7);
    EXPECT_EQ(secondsOf(link->lastModifiedOn), 12);
    EXPECT_FALSE(manager.find(1, 1, 1));

    Fragrance fragrance;
    fragrance.fragranceId = 1;
    const auto ofFragrance = manager.findForFragrance(fragrance);
    EXPECT_EQ(idsOf(ofFragrance, &AccordFragranceLink::accordId), (QList<qint64>{1, 3}));
    // Both id lists come from the same records, so position by position they give the pairs:
    // accord 1 with type 2, accord 3 with type 1.
    EXPECT_EQ(idsOf(ofFragrance, &AccordFragranceLink::accordTypeId), (QList<qint64>{2, 1}));
    Accord accord;
    accord.accordId = 1;
    // Links come in row order, not by id, so fragrance 2 is listed before 1.
    EXPECT_EQ(idsOf(manager.findForAccord(accord), &AccordFragranceLink::fragranceId), (QList<qint64>{2, 1}));
    AccordType type;
    type.accordTypeId = 1;
    EXPECT_EQ(idsOf(manager.findAccordType(type), &AccordFragranceLink::accordId), (QList<qint64>{1, 3}));

    // The result is checked twice, through the manager and with a count on the catalogue file, so
    // the rows must be gone from the file and not just from the manager's answers.
    manager.deleteAll();
    EXPECT_TRUE(manager.findForFragrance(fragrance).isEmpty());
    EXPECT_EQ(queryValue(catalogueFile(), QStringLiteral("select count(*) from accord_fragrance_link")),
              QStringLiteral("0"));
}

TEST_F(LookupTest, PyramidLinks)
{
    PyramidFragranceLinkManager manager;
    Fragrance fragrance;
    // Fragrance 2 has one link, on level 2, with impressions stored as 3 and dominant as 0, so any
    // non-zero value counts as set here too.
    fragrance.fragranceId = 2;
    const auto ofFragrance = manager.findForFragrance(fragrance);
    ASSERT_EQ(ofFragrance.size(), 1);
    EXPECT_EQ(ofFragrance[0]->fragranceId, 2);
    EXPECT_EQ(ofFragrance[0]->pyramidId, 5);
    EXPECT_EQ(ofFragrance[0]->pyramidTypeId, 2);
    EXPECT_FALSE(ofFragrance[0]->isDominant());
    EXPECT_TRUE(ofFragrance[0]->isImpressions());
    EXPECT_EQ(secondsOf(ofFragrance[0]->lastModifiedOn), 21);

    Pyramid pyramid;
    pyramid.pyramidId = 5;
    const auto ofPyramid = manager.findForPyramid(pyramid);
    EXPECT_EQ(idsOf(ofPyramid, &PyramidFragranceLink::fragranceId), (QList<qint64>{1, 2}));
    EXPECT_EQ(idsOf(ofPyramid, &PyramidFragranceLink::pyramidId), (QList<qint64>{5, 5}));

    PyramidType top;
    top.pyramidTypeId = 1;
    const auto onLevel = manager.findForPyramidType(top);
    // Level 1 holds fragrance 1 in pyramid 5 and fragrance 4 in pyramid 6. The link to pyramid 6
    // is listed although that pyramid's note is missing, because only the link table matters here.
    EXPECT_EQ(idsOf(onLevel, &PyramidFragranceLink::fragranceId), (QList<qint64>{1, 4}));
    EXPECT_EQ(idsOf(onLevel, &PyramidFragranceLink::pyramidId), (QList<qint64>{5, 6}));
    EXPECT_EQ(idsOf(onLevel, &PyramidFragranceLink::pyramidTypeId), (QList<qint64>{1, 1}));

    manager.deleteAll();
    EXPECT_TRUE(manager.findForPyramid(pyramid).isEmpty());
}

TEST_F(LookupTest, SupplierPerfumerAndDesignerLinks)
{
    Fragrance fragrance;
    fragrance.fragranceId = 1;

    SupplierFragranceLinkManager suppliers;
    // The fragrance id is passed first and the supplier second, although the rows store the
    // supplier first. Date 41 belongs to fragrance 2, so swapped arguments would find no link.
    EXPECT_EQ(secondsOf(suppliers.find(2, 8)->lastModifiedOn), 41);
    EXPECT_FALSE(suppliers.find(3, 8));
    EXPECT_EQ(idsOf(suppliers.findByFragrance(fragrance), &SupplierFragranceLink::supplierId), (QList<qint64>{8}));
    Supplier supplier;
    supplier.supplierId = 8;
    EXPECT_EQ(idsOf(suppliers.findBySupplier(supplier), &SupplierFragranceLink::fragranceId), (QList<qint64>{1, 2}));
    // Each link table is emptied only after its other checks, and the three managers use separate
    // tables, so the later blocks still find their rows.
    suppliers.deleteAll();
    EXPECT_TRUE(suppliers.findBySupplier(supplier).isEmpty());

    PerfumerFragranceLinkManager perfumers;
    // As with suppliers, the fragrance comes first: fragrance 1, perfumer 4. Fragrance 1 also has
    // perfumer 3, with date 42, so date 43 shows that both ids take part in the lookup.
    const PerfumerFragranceLinkPtr byPerfumer = perfumers.find(1, 4);
    ASSERT_TRUE(byPerfumer);
    EXPECT_EQ(byPerfumer->perfumerId, 4);
    EXPECT_EQ(secondsOf(byPerfumer->lastModifiedOn), 43);
    EXPECT_EQ(idsOf(perfumers.findForFragrance(fragrance), &PerfumerFragranceLink::perfumerId), (QList<qint64>{3, 4}));
    Perfumer perfumer;
    perfumer.perfumerId = 3;
    EXPECT_EQ(idsOf(perfumers.findForPerfumer(perfumer), &PerfumerFragranceLink::fragranceId), (QList<qint64>{1}));
    perfumers.deleteAll();
    EXPECT_TRUE(perfumers.findForFragrance(fragrance).isEmpty());

    BottleDesignerFragranceLinkManager designers;
    // This table stores the fragrance first, unlike the two before it, but the arguments keep the
    // same order: fragrance 1, designer 9.
    EXPECT_EQ(secondsOf(designers.find(1, 9)->lastModifiedOn), 44);
    EXPECT_FALSE(designers.find(1, 8));
    EXPECT_EQ(idsOf(designers.findByFragrance(fragrance), &BottleDesignerFragranceLink::bottleDesignerId),
              (QList<qint64>{9}));
    BottleDesigner designer;
    designer.bottleDesignerId = 9;
    EXPECT_EQ(idsOf(designers.findByBottleDesigner(designer), &BottleDesignerFragranceLink::fragranceId),
              (QList<qint64>{1, 2}));
    designers.deleteAll();
    EXPECT_TRUE(designers.findByBottleDesigner(designer).isEmpty());
}

TEST_F(LookupTest, OtherEntities)
{
    const BottleDesignerPtr designer = BottleDesignerManager().findBottleDesigner(9);
    ASSERT_TRUE(designer);
    EXPECT_EQ(designer->designerName, QStringLiteral("Glass Studio"));
    EXPECT_EQ(designer->designerURL, QStringLiteral("http://glass.example"));
    EXPECT_FALSE(BottleDesignerManager().findBottleDesigner(1));

    const CreativeDirectionPtr direction = CreativeDirectionManager().findCreativeDirection(1);
    ASSERT_TRUE(direction);
    EXPECT_EQ(direction->direction, QStringLiteral("Bold"));
    // The id given to the lookup comes back as the record's fragrance id, so a creative direction
    // is found by the fragrance it belongs to.
    EXPECT_EQ(direction->fragranceId, 1);
    EXPECT_FALSE(CreativeDirectionManager().findCreativeDirection(2));

    const OwnerPtr owner = OwnerManager().findOwner(5);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->ownerName, QStringLiteral("Owner Co"));
    EXPECT_EQ(owner->url, QStringLiteral("http://owner.example"));
    EXPECT_FALSE(OwnerManager().findOwner(6));

    const SupplierPtr supplier = SupplierManager().findSupplier(8);
    ASSERT_TRUE(supplier);
    EXPECT_EQ(supplier->supplierName, QStringLiteral("Supply Co"));
    // A NULL address column gives a null string; the rest of the record is still filled.
    EXPECT_TRUE(supplier->url.isNull());
    EXPECT_EQ(secondsOf(supplier->lastModifiedOn), 32);

    PerfumerManager perfumers;
    EXPECT_EQ(perfumers.findPerfumer(5)->perfumerName, QStringLiteral("Carla"));
    EXPECT_FALSE(perfumers.findPerfumer(6));
    // "nose" is found in "Anne Nose" and "Bob Nosey" whatever the case, in name order, so the
    // second record is perfumer 4 with date 35.
    const auto noses = perfumers.findPerfumersForSearchTerm(QStringLiteral("nose"));
    EXPECT_EQ(idsOf(noses, &Perfumer::perfumerId), (QList<qint64>{3, 4}));
    EXPECT_EQ(secondsOf(noses[1]->lastModifiedOn), 35);
    // A null term filters nothing out, so Carla is listed as well.
    EXPECT_EQ(perfumers.findPerfumersForSearchTerm(QString()).size(), 3);
}

}  // namespace
