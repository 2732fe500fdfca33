// The demo catalogue: content rules, determinism, the kiosk's acceptance
// check, and the kiosk's own queries run against it in all four languages.

#include "platform/core/LanguageUtil.h"
#include "platform/core/PropertyList.h"
#include "store/DatabaseHelper.h"
#include "store/ExploreManager.h"
#include "store/FamilyManager.h"
#include "store/FragranceManager.h"
#include "store/NoteConsolidatedManager.h"
#include "store/RecommendationManager.h"
#include "store/StyleManager.h"
#include "tests/support/TestSupport.h"
#include "tools/catalogue/sample/SampleCatalogue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <map>

namespace kivo::test {
namespace {

// Hashes the whole file, so two catalogues can be compared byte for byte through a short value. A
// file that can't be opened still yields a digest, that of no data, but the test has already been
// marked as failed by then.
QByteArray digest(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

int count(const QString& path, const QString& sql) { return queryValue(path, sql).toInt(); }

// One catalogue of the default size for the whole suite (it takes a fraction
// of a second to write).
class SampleCatalogueTest : public ::testing::Test {
protected:
    // GoogleTest runs this once per suite, not once per test. SampleCatalogueQueryTest inherits
    // it, so that suite writes its own copy into a new folder. Tests of one suite share the file
    // and must leave it unchanged, or the result would depend on their order.
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        path_ = dir_->filePath(QStringLiteral("sample.sqlite"));
        // writeSampleCatalogue() reports success as an empty string and a failure as a message.
        // The empty options give the default size, which the checks below take to be 3000
        // fragrances.
        ASSERT_EQ(sample::writeSampleCatalogue(path_, {}), QString());
    }
    static void TearDownTestSuite()
    {
        // Destroying the QTemporaryDir removes the folder with the catalogue in it, so path_ is of
        // no use until the next suite sets it again.
        delete dir_;
        dir_ = nullptr;
    }
    static QTemporaryDir* dir_;
    static QString path_;
};
QTemporaryDir* SampleCatalogueTest::dir_ = nullptr;
QString SampleCatalogueTest::path_;

TEST(SampleCatalogueGenerator, SameSeedGivesSameBytesAndAnotherSeedDiffers)
{
    QTemporaryDir dir;
    // Writes one small catalogue and returns its digest. It uses EXPECT because the ASSERT macros
    // return without a value and can't be used in a lambda that returns one.
    const auto write = [&dir](const QString& name, quint64 seed) {
        const QString path = dir.filePath(name);
        EXPECT_EQ(sample::writeSampleCatalogue(path, {.fragrances = 120, .seed = seed}), QString());
        return digest(path);
    };
    const QByteArray first = write(QStringLiteral("a.sqlite"), 7);
    // The digest covers every byte, so a time of writing, an unseeded random number or an unstable
    // order of rows in the generator would break this.
    EXPECT_EQ(write(QStringLiteral("b.sqlite"), 7), first);
    EXPECT_NE(write(QStringLiteral("c.sqlite"), 8), first);
    // Writing over an existing catalogue replaces it whole and leaves nothing beside it.
    EXPECT_EQ(write(QStringLiteral("a.sqlite"), 7), first);
    // Four writes went to three names, a, b and c. A journal or temporary file left beside them
    // would raise the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST(SampleCatalogueGenerator, RefusesWhatItCannotWriteAndLeavesNoFile)
{
    QTemporaryDir dir;
    // Two kinds of refusal are covered: options that make no sense, here no fragrances at all, and
    // a target folder that doesn't exist.
    EXPECT_NE(sample::writeSampleCatalogue(dir.filePath(QStringLiteral("none.sqlite")), {.fragrances = 0}), QString());
    EXPECT_NE(sample::writeSampleCatalogue(dir.filePath(QStringLiteral("missing/x.sqlite")), {}), QString());
    // Folders are listed too, which shows that "missing" was not created on the way. "." and ".."
    // have to be left out, or the list would never be empty.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST(SampleCatalogueGenerator, TinyCatalogueStillRecommendsForEveryFragrance)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tiny.sqlite"));
    // Twelve fragrances are fewer than the 14 families, so there can't be one for each family, and
    // yet each fragrance needs a recommendation.
    ASSERT_EQ(sample::writeSampleCatalogue(path, {.fragrances = 12, .seed = 3}), QString());
    EXPECT_EQ(count(path, QStringLiteral("select count(*) from fragrance")), 12);
    EXPECT_EQ(count(path, QStringLiteral("select count(*) from fragrance where id not in "
                                         "(select parent_fragrance_id from recommendation)")), 0);
}

TEST_F(SampleCatalogueTest, FragranceTableHasTheThirtyTwoColumnsInOrder)
{
    // Goes to SQLite directly because the test is about the column names and their order, not
    // about values. The statement is prepared but never stepped; the names are known as soon as it
    // is compiled.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path_).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select * from fragrance", -1, &st, nullptr), SQLITE_OK);
    // The count must be right before single positions are worth checking. Columns are numbered
    // from 0, so 31 is the last of the 32.
    ASSERT_EQ(sqlite3_column_count(st), 32);
    EXPECT_STREQ(sqlite3_column_name(st, 0), "id");
    EXPECT_STREQ(sqlite3_column_name(st, 19), "brand_search");
    EXPECT_STREQ(sqlite3_column_name(st, 26), "external_product_id");
    EXPECT_STREQ(sqlite3_column_name(st, 29), "new");
    EXPECT_STREQ(sqlite3_column_name(st, 31), "de_name");
    // The statement has to go first: sqlite3_close() refuses to close a connection that still has
    // statements open.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(SampleCatalogueTest, FamiliesAndStylesHaveTheirFixedIdsAndFourLanguages)
{
    // Ids start at 0 with Water. BundleTest.cpp has the same ids beside its string keys, so a
    // change of numbering has to be made in both places.
    const std::map<int, QString> families = {
        {0, "Water"}, {1, "Floral"}, {2, "Soft Floral"}, {3, "Floral Oriental"}, {4, "Soft Oriental"},
        {5, "Oriental"}, {6, "Woody Oriental"}, {7, "Mossy Woods"}, {8, "Dry Woods"}, {9, "Citrus"},
        {10, "Green"}, {11, "Aromatic"}, {12, "Woods"}, {13, "Fruity"}};
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from family")), 14);
    for (const auto& [id, name] : families) {
        EXPECT_EQ(queryValue(path_, QStringLiteral("select name from family where id = %1").arg(id)), name);
    }
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from family where fr_name is null or nl_name is null or de_name is null")), 0);
    // The inner query sorts, so that group_concat() joins the ids in ascending order. Comparing
    // the joined text catches a gap, a ninth style and a renumbering in one step.
    EXPECT_EQ(queryValue(path_, QStringLiteral("select group_concat(id) from (select id from style order by id)")),
              QStringLiteral("1,2,3,4,5,6,7,8"));
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from style where fr_name is null or nl_name is null or de_name is null")), 0);
    // Every style and family has fragrances to show.
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from style where id not in (select style_id from style_recommendation)")), 0);
    // A family without any row in family_recommendation would be counted here;
    // style_recommendation is checked the same way above.
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from family where id not in (select family_id from family_recommendation)")), 0);
}

TEST_F(SampleCatalogueTest, ContentProportionsLookLikeAShopCatalogue)
{
    const double stocked = queryValue(path_, QStringLiteral("select avg(stocked) from fragrance")).toDouble();
    // The average of a 0/1 column is the share of ones. For 3000 fragrances the two limits allow
    // somewhat more than 1650 and fewer than 2010 stocked ones.
    EXPECT_GT(stocked, 0.55);
    EXPECT_LT(stocked, 0.67);
    for (const char* flag : {"limited", "discontinued", "new", "online_only"}) {
        // Both limits are exclusive, so each flag must be set on 21 to 299 fragrances: enough to
        // meet it in use, but less than a tenth of the catalogue.
        const int n = count(path_, QStringLiteral("select count(*) from fragrance where %1 = 1").arg(QLatin1String(flag)));
        EXPECT_GT(n, 20) << flag;
        EXPECT_LT(n, 300) << flag;
    }
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from fragrance where online_only = 1 and stocked = 0")), 0);
    for (int gender = 1; gender <= 3; ++gender) {
        EXPECT_GT(count(path_, QStringLiteral("select count(*) from fragrance where gender_id = %1").arg(gender)), 300);
    }
    EXPECT_GT(count(path_, QStringLiteral("select count(*) from brand")), 200);
    EXPECT_GT(count(path_, QStringLiteral("select count(*) from brand where celebrity = 1")), 5);
    // Strictly fewer, so a consolidated table that merely repeats the brands one for one fails.
    EXPECT_LT(count(path_, QStringLiteral("select count(*) from consolidated_brand")),
              count(path_, QStringLiteral("select count(*) from brand")));
    EXPECT_GE(count(path_, QStringLiteral("select count(*) from note_consolidated")), 150);
    EXPECT_GE(count(path_, QStringLiteral("select count(distinct story) from story")), 300);
    // Translated names where the name is a phrase; invented names stay untranslated.
    const int translated = count(path_, QStringLiteral("select count(*) from fragrance where fr_name is not null"));
    // With the line below, this allows 1201 to 2699 translated names, roughly 40 to 90 per cent of
    // the catalogue. Both kinds of name must therefore be present in quantity.
    EXPECT_GT(translated, 1200);
    EXPECT_LT(translated, 2700);
    // "is null" yields 0 or 1, so "!=" works as an exclusive or. A French name without a German
    // one, or the reverse, is counted; both or neither is not.
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from fragrance where (fr_name is null) != (de_name is null)")), 0);
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from data_update")), 1);
    EXPECT_FALSE(queryValue(path_, QStringLiteral("select createdon from client_profile")).isEmpty());
}

TEST_F(SampleCatalogueTest, SearchTextsAndCodesFollowTheirRules)
{
    // SQLite's upper() folds ASCII letters only, so the containment checks use
    // the names written in ASCII.
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from fragrance where eng_search is null or eng_search != upper(eng_search)")), 0);
    // The glob pattern matches any character outside the range from space to tilde, so "not glob"
    // keeps names in plain ASCII. "Heure dorée" is passed over, because upper() would leave its
    // "é" as it is. For the rest, instr() returns 0 when the upper-case name is absent from the
    // search text.
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from fragrance where name not glob '*[^ -~]*' "
                                          "and instr(eng_search, upper(name)) = 0")), 0);
    // Counts a fragrance once if any of three rules is broken: its copy of the brand name equals
    // the brand's own, its brand search text is in upper case, and that text contains the brand
    // name. A brand renamed in one table only is found here.
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from fragrance f, brand b where f.brand_id = b.id and "
                                          "(f.brand_name != b.name or f.brand_search != upper(f.brand_search) or "
                                          "(b.name not glob '*[^ -~]*' and instr(f.brand_search, upper(b.name)) = 0))")), 0);
    // Accented names can be found without their accents.
    EXPECT_EQ(queryValue(path_, QStringLiteral("select count(*) > 0 from fragrance where fr_name like 'Heure dor%' "
                                               "and instr(eng_search, 'HEURE DOREE') > 0")), QStringLiteral("1"));
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from brand where eng_search is null")), 0);
    // count(distinct) skips nulls, so 3000 means that each fragrance has a product code and shares
    // it with no other.
    EXPECT_EQ(count(path_, QStringLiteral("select count(distinct external_product_id) from fragrance")), 3000);
    EXPECT_GT(count(path_, QStringLiteral("select count(*) from fragrance where phonetic like '%&nbsp;%'")), 1000);
    // Where a name has several words, its phonetic text must join them with "&nbsp;". Fragrances
    // without a phonetic text are left out.
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from fragrance where instr(name, ' ') > 0 and phonetic is not null "
                                          "and instr(phonetic, '&nbsp;') = 0")), 0);
    // Medium and large pictures have their own names, so both can be cached.
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from fragrance where medium_image = large_image or large_image is null")), 0);
}

TEST_F(SampleCatalogueTest, NotesAgreeWithPyramidsAndAccords)
{
    // Fragrances that show notes have all three levels; the others have accords.
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from fragrance f where show_notes = 1 and "
                                          "(select count(distinct pyramid_type_id) from pyramid_fragrance_link l where l.fragrance_id = f.id) != 3")), 0);
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from fragrance f where show_notes = 0 and "
                                          "not exists (select 1 from accord_fragrance_link l where l.fragrance_id = f.id)")), 0);
    // The main note is one of the fragrance's own notes, and a real note.
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from fragrance f where not exists (select 1 from "
                                          "note_consolidated_fragrance_link l where l.fragrance_id = f.id and l.note_consolidated_id = f.note_id)")), 0);
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from fragrance where note_id not in (select id from note)")), 0);
    // The left join keeps pyramid rows that have no matching note, with n.id null, and those are
    // the ones counted. A plain join would drop them and the result would be 0 whatever the data.
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from pyramid p left join note_consolidated n on n.id = p.note_consolidated_id "
                                          "where n.id is null")), 0);
    // In SQLite, joining with "||" gives null as soon as one part is null, so a single missing
    // translation spoils the whole text.
    EXPECT_EQ(queryValue(path_, QStringLiteral("select fr_name || '/' || nl_name || '/' || de_name from note_consolidated where name = 'Vanilla'")),
              QStringLiteral("Vanille/Vanille/Vanille"));
    // The Dutch name differs from the other two, so a mix-up of the Dutch column with either
    // neighbour shows here, which it would not for vanilla.
    EXPECT_EQ(queryValue(path_, QStringLiteral("select fr_name || '/' || nl_name || '/' || de_name from note_consolidated where name = 'Rose'")),
              QStringLiteral("Rose/Roos/Rose"));
}

TEST_F(SampleCatalogueTest, RecommendationsAreGenderConsistentAndCoverEveryone)
{
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from fragrance where id not in (select parent_fragrance_id from recommendation)")), 0);
    // A recommendation for her or him is a fragrance of that gender or a shared one.
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from recommendation r, fragrance f where r.recommendation_fragrance_id = f.id "
                                          "and f.gender_id != r.gender and f.gender_id != 3")), 0);
    EXPECT_EQ(count(path_, QStringLiteral("select count(*) from recommendation where parent_fragrance_id = recommendation_fragrance_id")), 0);
    // The details grid needs four for the customer's own gender, the scent button some for the other.
    for (int gender = 1; gender <= 2; ++gender) {
        // Both places marked %1 are filled by the one arg() call. For gender 1 this counts the
        // fragrances with fewer than four recommendations for gender 1, and there must be none.
        EXPECT_EQ(count(path_, QStringLiteral("select count(*) from fragrance f where gender_id = %1 and (select count(*) from "
                                              "recommendation r where r.parent_fragrance_id = f.id and r.gender = %1) < 4").arg(gender)), 0);
        // 3 - gender swaps the two: 1 gives 2 and 2 gives 1. Shared fragrances, gender 3, are not
        // covered by this loop.
        EXPECT_EQ(count(path_, QStringLiteral("select count(*) from fragrance f where gender_id = %1 and (select count(*) from "
                                              "recommendation r where r.parent_fragrance_id = f.id and r.gender = %2) < 3")
                                   .arg(gender).arg(3 - gender)), 0);
    }
    EXPECT_GT(count(path_, QStringLiteral("select count(distinct line) from recommendation")), 2);
    // Mostly stocked, so the not-stocked page has alternatives to offer.
    EXPECT_GT(queryValue(path_, QStringLiteral("select avg(f.stocked) from recommendation r, fragrance f where r.recommendation_fragrance_id = f.id")).toDouble(), 0.8);
}

TEST_F(SampleCatalogueTest, PassesTheCatalogueToolsAcceptanceCheck)
{
    // Runs the built command-line tool as its own process, so its exit code and its printed text
    // are tested as a user of the tool gets them.
    QProcess check;
    check.start(QStringLiteral(KIVO_CATALOGUE_TOOL), {QStringLiteral("check"), path_});
    // waitForFinished() also returns false when the program could not be started, so a wrong tool
    // path ends the test here.
    ASSERT_TRUE(check.waitForFinished(30000));
    const QString out = QString::fromUtf8(check.readAllStandardOutput());
    EXPECT_EQ(check.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("accepted"))) << out.toStdString();
    // Exit code 0 alone is not enough: output that speaks of anything missing fails the demo
    // catalogue too.
    EXPECT_FALSE(out.contains(QLatin1String("missing"))) << out.toStdString();
}

TEST(CatalogueToolCheck, RefusesWhatTheKioskRefusesAndSaysWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const RefusedCatalogue& c : refusedCatalogues()) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("candidate.sqlite"));
        // All cases use the same path, and the tool leaves the file in place. Without this the
        // next case would start from the previous case's catalogue.
        QFile::remove(path);
        c.make(path);
        QProcess check;
        check.start(QStringLiteral(KIVO_CATALOGUE_TOOL), {QStringLiteral("check"), path});
        ASSERT_TRUE(check.waitForFinished(30000));
        const QString out = QString::fromUtf8(check.readAllStandardOutput());
        // Exactly 1 is the tool's answer for a refusal, so another exit code is not mistaken for
        // one.
        EXPECT_EQ(check.exitCode(), 1) << out.toStdString();
        // Only the start of the output is fixed, so details may follow the reason.
        EXPECT_TRUE(out.startsWith(QStringLiteral("refused: ") + QLatin1String(c.reason))) << out.toStdString();
        EXPECT_FALSE(out.contains(QLatin1String("accepted")));
        // The tool only looks: the file is still there.
        EXPECT_TRUE(QFileInfo::exists(path));
    }
}

// Not derived from SampleCatalogueTest, because this test installs and replaces the kiosk's
// database and needs a candidate of its own instead of the shared file.
class SampleCatalogueKioskTest : public ScratchEnvironment {};

TEST_F(SampleCatalogueKioskTest, KioskInstallsItAsAReplacementCatalogue)
{
    const QString candidate = documentsFile(QStringLiteral("newDatabase.sqlite"));
    // The size of 200 is the mark by which the last check recognises this catalogue as the
    // installed one.
    ASSERT_EQ(sample::writeSampleCatalogue(candidate, {.fragrances = 200, .seed = 11}), QString());
    writeBundleCatalogue();
    // The first use installs the bundle copy; the replacement comes after it.
    ASSERT_NE(DatabaseHelper::sharedInstance().database(), nullptr);
    DatabaseHelper::sharedInstance().replaceDatabase(candidate);
    // The helper lets go of the database before queryValue() opens the installed file by its path,
    // so the count comes from what is on disk.
    DatabaseHelper::sharedInstance().closeDatabase();
    EXPECT_EQ(queryValue(DatabaseHelper::databasePath(), QStringLiteral("select count(*) from fragrance")), QStringLiteral("200"));
}

// The kiosk's query services against the demo catalogue, as a customer uses them.
class SampleCatalogueQueryTest : public SampleCatalogueTest {
protected:
    // Points DatabaseHelper at the suite's shared catalogue, so the managers created in the tests
    // query that file without being given a path.
    void SetUp() override { DatabaseHelper::useFixedCatalogue(path_); }
    void TearDown() override
    {
        // The fixed catalogue and the user language both outlive the test object. Left as they
        // are, they would carry over into whichever test runs next in the same process.
        DatabaseHelper::useFixedCatalogue({});
        LanguageUtil::setUserLanguage(QStringLiteral("en"));
    }
};

TEST_F(SampleCatalogueQueryTest, SearchesFindNamedResultsInEveryLanguage)
{
    struct Case {
        const char* language;
        const char* fragranceTerm;
        const char* ingredientTerm;
        const char* expectedIngredient;
    };
    const Case cases[] = {
        {"en", "garden", "vanil", "Vanilla"},
        {"fr", "jardin", "vanil", "Vanille"},
        {"nl", "tuin", "roos", "Roos"},
        {"de", "garten", "zimt", "Zimt"},
    };
    for (const Case& c : cases) {
        const QString language = QString::fromLatin1(c.language);
        // The language is set for the whole process and is also passed to each search, so both
        // sources agree while the managers work.
        LanguageUtil::setUserLanguage(language);
        FragranceManager fragrances;
        const auto found = fragrances.findFragrancesForSearchTerm(QString::fromLatin1(c.fragranceTerm), language);
        ASSERT_FALSE(found.isEmpty()) << c.language;
        for (const auto& f : found) {
            ASSERT_FALSE(f->name.isEmpty());
        }
        NoteConsolidatedManager notes;
        // The terms are in lower case and may be only part of a word: "vanil" has to find
        // "Vanilla" in English and "Vanille" in French.
        const auto ingredients = notes.findNotesConsolidatedForSearchTerm(QString::fromLatin1(c.ingredientTerm), language);
        ASSERT_FALSE(ingredients.isEmpty()) << c.language;
        // A short term may match several notes in any order, so the expected name only has to be
        // among the results, in the spelling of the chosen language.
        const bool named = std::any_of(ingredients.begin(), ingredients.end(), [&c](const NoteConsolidatedPtr& n) {
            return n->name == QString::fromUtf8(c.expectedIngredient);
        });
        EXPECT_TRUE(named) << c.language << " " << c.expectedIngredient;
        // first() needs a list that isn't empty, which the ASSERT above has made sure of. This
        // follows the customer's next step, from an ingredient to the fragrances that contain it.
        EXPECT_FALSE(notes.findFragrancesForNoteConsolidated(*ingredients.first(), language).isEmpty()) << c.language;
    }
    // A customer typing without accents finds accented names.
    LanguageUtil::setUserLanguage(QStringLiteral("fr"));
    FragranceManager fragrances;
    // The catalogue's side of this is checked in SearchTextsAndCodesFollowTheirRules, where
    // eng_search has to hold "HEURE DOREE" for such a name.
    const auto accentless = fragrances.findFragrancesForSearchTerm(QStringLiteral("heure doree"), QStringLiteral("fr"));
    ASSERT_FALSE(accentless.isEmpty());
    EXPECT_TRUE(accentless.first()->name.startsWith(QStringLiteral("Heure dorée")));
}

TEST_F(SampleCatalogueQueryTest, EveryWheelFamilyAndStyleHasStockedFragrances)
{
    FamilyManager families;
    FragranceManager fragrances;
    // The end is included: ids 0 to 13 are the 14 families, and 0 is a valid id.
    for (int id = 0; id <= 13; ++id) {
        const auto family = families.findFamily(id, QStringLiteral("de"));
        // Must be an ASSERT, because the result is dereferenced in the next lines.
        ASSERT_TRUE(family) << id;
        EXPECT_FALSE(family->familyName.isEmpty());
        EXPECT_GE(fragrances.findFragrancesForFamily(*family, QStringLiteral("de")).size(), 4) << id;
    }
    // findAllStyles() takes no language argument, so the user language is set before the call.
    LanguageUtil::setUserLanguage(QStringLiteral("nl"));
    StyleManager styles;
    const auto all = styles.findAllStyles();
    ASSERT_EQ(all.size(), 8);
    for (const auto& style : all) {
        EXPECT_FALSE(StyleManager::imageForStyle(*style).isEmpty());
        EXPECT_GE(fragrances.findFragrancesForFragranceStyle(*style, QStringLiteral("nl")).size(), 4) << style->name.toStdString();
    }
}

TEST_F(SampleCatalogueQueryTest, ConfigurationExploreQueriesAreReadOnlyAndFindFragrances)
{
    // Reads the shop configuration from the source tree. Its queries are SQL text, so an error in
    // one of them would otherwise appear only when that explore item is used.
    const auto config = PropertyList::readFile(QStringLiteral(KIVO_SOURCE_DIR "/resources/perfume-config.plist"));
    ASSERT_TRUE(config);
    const QVariantList items = config->toMap().value(QStringLiteral("explore_items")).toList();
    ASSERT_EQ(items.size(), 8);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path_).constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ExploreManager explore;
    for (const QVariant& item : items) {
        const QString query = item.toMap().value(QStringLiteral("query")).toString();
        // The bytes need a variable of their own: after preparing, tail points into this buffer
        // and is read further down.
        const QByteArray sql = query.toUtf8();
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, &tail), SQLITE_OK) << sql.constData();
        EXPECT_TRUE(sqlite3_stmt_readonly(st)) << sql.constData();
        // SQLite compiles only the first statement and sets tail to what follows it. For "select
        // 1; select 2" that would be " select 2", so an empty tail means that the text holds
        // nothing more.
        EXPECT_STREQ(tail, "") << "one statement only: " << sql.constData();
        // The query must return the same 32 columns as the fragrance table, starting with the id.
        // One that selects only some columns, or adds some through a join, fails.
        EXPECT_EQ(sqlite3_column_count(st), 32) << sql.constData();
        EXPECT_STREQ(sqlite3_column_name(st, 0), "id");
        sqlite3_finalize(st);
        // After the checks on the SQL itself, the same text runs through ExploreManager, which
        // uses the fixed catalogue from SetUp() and not the connection opened here.
        EXPECT_FALSE(explore.findFragrancesUsingQuery(query, QStringLiteral("en")).isEmpty()) << sql.constData();
    }
    sqlite3_close(db);
}

}  // namespace
}  // namespace kivo::test
