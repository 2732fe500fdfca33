/*
 * Checks how database rows become record objects, and how those records describe themselves. Most
 * tests create a table or row in a scratch catalogue, step a Statement to it and pass it to
 * ManagerUtil, which reads columns by position. Column order and count therefore matter more than
 * column names. The fixture must store the update flag and write the catalogue before the first
 * statement opens the connection. The last test needs no database and fills the records by hand.
 */
#include "tests/support/TestSupport.h"

#include "platform/core/UserDefaults.h"
#include "store/DeviceManager.h"
#include "store/ManagerUtil.h"
#include "store/QueryService.h"

#include <QTimeZone>

using namespace kivo;
using namespace kivo::test;

namespace {

// A query service over whatever SQL a test hands it, to read rows the way the
// real services do.
class RowReader : public QueryService {
public:
    // The cache is static, so it already exists when the base constructor receives it. A
    // non-static member would be constructed only after the base.
    RowReader() : QueryService(cache_) {}
    template <typename Build>
    auto first(const QString& sql, Build build) -> decltype(build(std::declval<Statement&>()))
    {
        Statement st(sql);
        // The builder runs while the statement is still on its row and returns an owning pointer,
        // so the result outlives the statement. No row gives a null pointer, so the builder must
        // return a type that nullptr converts to.
        return st.step() ? build(st) : nullptr;
    }

private:
    static StatementCache cache_;
};
// Shared by all RowReader objects, since the tests create a new reader wherever they need one.
StatementCache RowReader::cache_;

// Gives each test an installed catalogue with the standard tables and no extra rows; tests add
// their own.
class RecordsTest : public ScratchEnvironment {
protected:
    void SetUp() override
    {
        ScratchEnvironment::SetUp();
        // Marks the device as already updated, so opening the connection keeps the catalogue
        // written on the next line.
        UserDefaults::standard().setObject(DeviceManager::kV3UpdateCompleteKey, QStringLiteral("done"));
        writeCatalogue(DatabaseHelper::databasePath());
    }
};

// The first 29 columns of a fragrance row, as text for a table of any width.
const char* kFragranceColumns29 =
    "id INTEGER, name TEXT, phonetic TEXT, brand_id INTEGER, brand_name TEXT, gender_id INTEGER, "
    "family_id INTEGER, sub_family_id INTEGER, note_id INTEGER, sub_note_id TEXT, salesbites TEXT, "
    "country TEXT, month INTEGER, year INTEGER, xlarge_image TEXT, large_image TEXT, medium_image TEXT, "
    "small_image TEXT, eng_search TEXT, brand_search TEXT, show_notes INTEGER, story_id INTEGER, "
    "limited INTEGER, discontinued INTEGER, last_modified REAL, stocked INTEGER, external_product_id TEXT, "
    "fr_name TEXT, nl_name TEXT";
// The values follow the column list above one for one, and most are distinct so that a shifted
// index shows up. The NULLs are last_modified and nl_name; they exercise the epoch date and the
// Dutch fallback.
const char* kValues29 =
    "7, 'Nuit Blanche', 'nwee&nbsp;blonsh', 3, 'Maison Test', 1, 4, 5, 6, 'A1', 'Bites', 'France', 3, 2015, "
    "'xl.jpg', 'l.jpg', 'm.jpg', 's.jpg', 'NUIT BLANCHE', 'MAISON TEST', 1, 9, 2, 0, NULL, 0, 'EPOS7', "
    "'Nuit Blanche FR', NULL";

}  // namespace

// Rows may have 29, 31 or 32 columns. Counting from 0, the flags are at 29 and 30 and the German
// name at 31, so a narrower row must give false flags and the base name instead of reading past
// its end.
TEST_F(RecordsTest, FragranceRowsByColumnCount)
{
    struct Case {
        const char* name;
        QString extraColumns;
        QString extraValues;
        const char* language;
        bool newFragrance;
        bool onlineOnly;
        const char* expectedName;
    } cases[] = {
        {"29 columns, German falls back", {}, {}, "de", false, false, "Nuit Blanche"},
        {"31 columns, no German", QStringLiteral(", new INTEGER, online_only INTEGER"), QStringLiteral(", 1, 1"), "de",
         true, true, "Nuit Blanche"},
        {"32 columns, German", QStringLiteral(", new INTEGER, online_only INTEGER, de_name TEXT"),
         QStringLiteral(", 0, 1, 'Weiße Nacht'"), "de", false, true, "Weiße Nacht"},
        {"32 columns, French", QStringLiteral(", new INTEGER, online_only INTEGER, de_name TEXT"),
         QStringLiteral(", 1, 0, 'Weiße Nacht'"), "fr", true, false, "Nuit Blanche FR"},
        {"NULL Dutch falls back", {}, {}, "nl", false, false, "Nuit Blanche"},
        {"unknown code reads base", {}, {}, "es", false, false, "Nuit Blanche"},
    };
    int table = 0;
    for (const auto& c : cases) {
        const QString name = QStringLiteral("f%1").arg(table++);
        // Each case gets its own table, f0 to f5, because the widths differ. The arguments go to
        // one arg() call, which replaces all markers in a single pass, so a percent sign inside a
        // value would not be taken for a marker.
        runSql(DatabaseHelper::databasePath(),
               QStringLiteral("CREATE TABLE %1 (%2%3); INSERT INTO %1 VALUES (%4%5);")
                   .arg(name, QLatin1String(kFragranceColumns29), c.extraColumns, QLatin1String(kValues29), c.extraValues));
        RowReader reader;
        const FragrancePtr f = reader.first(QStringLiteral("select * from %1").arg(name), [&](Statement& st) {
            return ManagerUtil::fillFragrance(st, QString::fromLatin1(c.language));
        });
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(f->newFragrance, c.newFragrance) << c.name;
        EXPECT_EQ(f->onlineOnly, c.onlineOnly) << c.name;
        EXPECT_EQ(f->name, QString::fromUtf8(c.expectedName)) << c.name;
        // The expected name changes with the language, but safeName stays at the base column's
        // text in every case.
        EXPECT_EQ(f->safeName, QStringLiteral("Nuit Blanche")) << c.name;
        EXPECT_EQ(f->fragranceId, 7);
        EXPECT_EQ(f->phonetic, QStringLiteral("nwee&nbsp;blonsh"));
        EXPECT_EQ(f->subNoteId, QStringLiteral("A1"));
        EXPECT_EQ(f->engSearch, QStringLiteral("NUIT BLANCHE"));
        EXPECT_EQ(f->largeImage, QStringLiteral("l.jpg"));
        EXPECT_EQ(f->externalProductId, QStringLiteral("EPOS7"));
        EXPECT_EQ(f->storyId, 9);
        EXPECT_EQ(f->limited, 2);
        EXPECT_TRUE(f->showNotes);
        EXPECT_FALSE(f->stocked);
        // A NULL last_modified is the moment 1970-01-01, not an absent date.
        ASSERT_TRUE(f->lastModifiedOn.has_value());
        EXPECT_EQ(f->lastModifiedOn->toMSecsSinceEpoch(), 0);
    }
}

// NULL and the empty string must stay distinguishable, as a null QString and as an empty one that
// is not null. The rose lies outside the basic plane and takes two UTF-16 units, so it would
// reveal a conversion that handles only one.
TEST_F(RecordsTest, TextColumnsKeepNullEmptyAndSupplementaryCharacters)
{
    runSql(DatabaseHelper::databasePath(),
           QStringLiteral("CREATE TABLE t (a TEXT, b TEXT, c TEXT, d INTEGER, e REAL);"
                          "INSERT INTO t VALUES (NULL, '', 'Rose 🌹 Éclat', 4294967297, 1489053600.25);"));
    RowReader reader;
    Statement st(QStringLiteral("select * from t"));
    ASSERT_TRUE(st.step());
    EXPECT_TRUE(st.columnText(0).isNull());
    EXPECT_FALSE(st.columnText(1).isNull());
    EXPECT_TRUE(st.columnText(1).isEmpty());
    EXPECT_EQ(st.columnText(2), QStringLiteral("Rose 🌹 Éclat"));
    // 4294967297 is 2^32 + 1, so keeping the low 32 bits leaves 1.
    EXPECT_EQ(st.columnInt32(3), 1);  // read as a 32-bit integer
    // The fraction of a second survives: 1489053600.25 seconds become 1489053600250 milliseconds.
    EXPECT_EQ(st.columnDate(4)->toMSecsSinceEpoch(), 1489053600250);
}

// The literal 'x' in front of b.* moves every brand column one place to the right, as in a join
// where the brand follows other columns. Passing 1 as the offset makes up for it; with 0 the id
// would be read from 'x'.
TEST_F(RecordsTest, BrandFromEighteenColumnsAtAnOffset)
{
    runSql(DatabaseHelper::databasePath(),
           QStringLiteral("INSERT INTO brand VALUES (12, 'Atelier Nord', 1,0,0,0,0,0,0,1,0,0,1,0, 5, 86400, "
                          "'ATELIER NORD', 40);"));
    RowReader reader;
    const BrandPtr b = reader.first(QStringLiteral("select 'x', b.* from brand b"),
                                    [](Statement& st) { return ManagerUtil::createBrand(st, 1); });
    ASSERT_TRUE(b);
    EXPECT_EQ(b->brandId, 12);
    EXPECT_EQ(b->brandName, QStringLiteral("Atelier Nord"));
    EXPECT_TRUE(b->isNiche());
    EXPECT_FALSE(b->isSelective());
    EXPECT_TRUE(b->isCelebrity());
    EXPECT_TRUE(b->isLuxury());
    EXPECT_FALSE(b->isSporty());
    EXPECT_EQ(b->ownerId, 5);
    // 86400 seconds is exactly one day after the epoch.
    EXPECT_EQ(b->lastModifiedOn->toSecsSinceEpoch(), 86400);
    EXPECT_EQ(b->engSearch, QStringLiteral("ATELIER NORD"));
    // The last of the 18 columns, at index 18 here because of the offset, so it shows that the
    // whole row was read in step.
    EXPECT_EQ(b->consolidatedBrandId, 40);
}

TEST(RecordDescription, ListsKeyPathsInOrder)
{
    Family family;
    family.familyId = 4;
    family.familyName = QStringLiteral("Floral");
    family.lastModifiedOn = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    family.safeName = QStringLiteral("Floral");
    EXPECT_EQ(family.keyPaths(), (QStringList{"familyId", "familyName", "familyGroup", "lastModifiedOn", "safeName"}));
    // An unset text is printed as "(null)" and a date in UTC with its offset. The lines follow the
    // order of keyPaths(), so reordering those changes this output too.
    EXPECT_EQ(family.description(), QStringLiteral("\n\nClass name: Family\nfamilyId: 4\nfamilyName: Floral\n"
                                                   "familyGroup: (null)\nlastModifiedOn: 1970-01-01 00:00:00 +0000\n"
                                                   "safeName: Floral\n"));

    Fragrance fragrance;
    // A newly made record counts as stocked, unlike the row above, whose stored 0 had to overwrite
    // this default.
    EXPECT_TRUE(fragrance.stocked);
    EXPECT_EQ(fragrance.keyPaths().size(), 24);
    EXPECT_EQ(fragrance.keyPaths().first(), QStringLiteral("fragranceId"));
    EXPECT_EQ(fragrance.keyPaths().last(), QStringLiteral("discontinued"));
    EXPECT_EQ(NoteConsolidated().keyPaths(), (QStringList{"name", "lastModifiedOn", "safeName"}));
    EXPECT_EQ(Brand().keyPaths().size(), 18);

    Gender gender;
    // Only the name is set, so the three answers are drawn from this text and not from an id.
    gender.genderName = QStringLiteral("Masculine");
    EXPECT_TRUE(gender.isMasculine());
    EXPECT_FALSE(gender.isFeminine());
    EXPECT_FALSE(gender.isUnisex());
}
