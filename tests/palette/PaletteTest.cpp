/*
 * Pins down how hexadecimal text becomes a colour and how one table of families is reached by
 * segment, wheel index and id. The colour tests feed text to colorWithCSS and compare the channels
 * it yields. The family tests compare the table with a second copy of its values written out here,
 * then check it against itself, so a row that was moved or given another row's id is caught. The
 * last test follows the keys and picture names that each row builds into the bundle, so it depends
 * on the resources as well as on the palette code.
 */
#include "platform/core/Bundle.h"
#include "palette/FamilyPalette.h"
#include "palette/KivoColor.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

// Channels as ints from 0 to 255, the scale of the expected values, so a failed check prints a
// plain number for the one channel that is wrong.
struct Rgba {
    int r, g, b, a;
};

Rgba rgba(const QColor& c)
{
    return {c.red(), c.green(), c.blue(), c.alpha()};
}

}  // namespace

// One leading hash is dropped, then the length decides. Up to three digits are padded with zeros
// on the left to three and doubled, so f becomes 00f and then 0000ff. Four are doubled too, with
// alpha first. Five and seven get one zero in front, and beyond eight only the last eight count:
// 123456789 is read as 23456789, which is alpha 23, red 45, green 67, blue 89.
TEST(ColorWithCSS, TextsToColours)
{
    // In the row ##abc the second hash stays, which makes four characters, so it stands where
    // alpha is read. It is not hexadecimal and reads 0, hence a fully transparent colour.
    struct Case {
        const char* name;
        // A QString and not a const char*, so that null text and empty text can be separate cases.
        QString text;
        Rgba expected;
    } cases[] = {
        {"null text is opaque black", QString(), {0, 0, 0, 255}},
        {"empty text is opaque black", QStringLiteral(""), {0, 0, 0, 255}},
        {"a bare hash pads to 000", QStringLiteral("#"), {0, 0, 0, 255}},
        {"one digit pads to 00f", QStringLiteral("#f"), {0x00, 0x00, 0xff, 255}},
        {"two digits pad to 0ab", QStringLiteral("ab"), {0x00, 0xaa, 0xbb, 255}},
        {"three digits double", QStringLiteral("#abc"), {0xaa, 0xbb, 0xcc, 255}},
        {"three digits f0a", QStringLiteral("f0a"), {0xff, 0x00, 0xaa, 255}},
        {"four digits are argb", QStringLiteral("8abc"), {0xaa, 0xbb, 0xcc, 0x88}},
        {"five digits get a leading 0", QStringLiteral("#12345"), {0x01, 0x23, 0x45, 255}},
        {"six digits are opaque", QStringLiteral("#ffde00"), {0xff, 0xde, 0x00, 255}},
        {"upper-case digits", QStringLiteral("#FFDE00"), {0xff, 0xde, 0x00, 255}},
        {"seven digits become aarrggbb", QStringLiteral("#1234567"), {0x23, 0x45, 0x67, 0x01}},
        {"eight digits carry alpha first", QStringLiteral("80ff0000"), {0xff, 0x00, 0x00, 0x80}},
        {"nine digits keep the last eight", QStringLiteral("123456789"), {0x45, 0x67, 0x89, 0x23}},
        {"twelve digits keep the last eight", QStringLiteral("#112233445566"), {0x44, 0x55, 0x66, 0x33}},
        {"only one hash is dropped", QStringLiteral("##abc"), {0xaa, 0xbb, 0xcc, 0}},
        {"a pair that is not hexadecimal reads 0", QStringLiteral("#zz8000"), {0x00, 0x80, 0x00, 255}},
        {"a sign is not a digit", QStringLiteral("#+f8000"), {0x00, 0x80, 0x00, 255}},
    };
    for (const auto& c : cases) {
        const Rgba got = rgba(KivoColor::colorWithCSS(c.text));
        EXPECT_EQ(got.r, c.expected.r) << c.name;
        EXPECT_EQ(got.g, c.expected.g) << c.name;
        EXPECT_EQ(got.b, c.expected.b) << c.name;
        EXPECT_EQ(got.a, c.expected.a) << c.name;
    }
}

TEST(ColorWithCSS, ComponentsArePairOver255)
{
    const QColor c = KivoColor::colorWithCSS(QStringLiteral("#ffde00"));
    EXPECT_DOUBLE_EQ(c.redF(), 1.0);
    // 0xde is 222, and 222/255 has no exact binary form, so it needs a tolerance; 0 and 1 are
    // exact.
    EXPECT_NEAR(c.greenF(), 222.0 / 255.0, 1e-6);
    EXPECT_DOUBLE_EQ(c.blueF(), 0.0);
    EXPECT_DOUBLE_EQ(c.alphaF(), 1.0);
    // QColor compares its stored components, which are finer than the eight bits rgba() reads, so
    // the short form must give the same colour and not just a near one.
    EXPECT_EQ(KivoColor::colorWithCSS(QStringLiteral("#abc")), KivoColor::colorWithCSS(QStringLiteral("#aabbcc")));
}

// The wheel index is the segment plus 6 up to segment 7, and the segment minus 8 from there on.
// Segment 14 gives 14 - 8 = 6, the same row as segment 0, which is why soft oriental is listed
// twice.
TEST(FamilyPalette, SegmentsToFamilies)
{
    struct Case {
        qint64 segment;
        qint64 wheelIndex;
        const char* name;
        qint64 familyId;
        const char* titleKey;
        const char* header;
        Rgba colour;
    } cases[] = {
        {0, 6, "soft oriental", 4, "explore.soft_oriental.title", "header_softoriental", {0xc9, 0x2d, 0x92, 255}},
        {1, 7, "oriental", 5, "explore.oriental.title", "header_oriental", {0x98, 0x01, 0x2e, 255}},
        {2, 8, "woody oriental", 6, "explore.woody_oriental.title", "header_woodyoriental", {0xba, 0x5a, 0x15, 255}},
        {3, 9, "woods", 12, "explore.woods.title", "header_woods", {0xbb, 0x81, 0x3b, 255}},
        {4, 10, "mossy woods", 7, "explore.mossy_woods.title", "header_mossywoods", {0x33, 0x71, 0x5a, 255}},
        {5, 11, "dry woods", 8, "explore.dry_woods.title", "header_drywoods", {0x8a, 0x84, 0x5c, 255}},
        {6, 12, "aromatic", 11, "explore.aromatic.title", "header_aromatic", {0x51, 0x4e, 0x86, 255}},
        {7, 13, "citrus", 9, "explore.citrus.title", "header_citrus", {0xff, 0xde, 0x00, 255}},
        {8, 0, "water", 0, "explore.water.title", "header_water", {0x00, 0x9a, 0xc7, 255}},
        {9, 1, "green", 10, "explore.green.title", "header_green", {0x72, 0xc1, 0x67, 255}},
        {10, 2, "fruity", 13, "explore.fruity.title", "header_fruity", {0xf5, 0x7b, 0x20, 255}},
        {11, 3, "floral", 1, "explore.floral.title", "header_floral", {0xef, 0x41, 0x36, 255}},
        {12, 4, "soft floral", 2, "explore.soft_floral.title", "header_softfloral", {0xf1, 0x72, 0xac, 255}},
        {13, 5, "floral oriental", 3, "explore.floral_oriental.title", "header_floraloriental",
         {0xec, 0x00, 0x8c, 255}},
        {14, 6, "soft oriental", 4, "explore.soft_oriental.title", "header_softoriental", {0xc9, 0x2d, 0x92, 255}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FamilyPalette::wheelIndexForSegment(c.segment), c.wheelIndex) << c.segment;
        const FamilyInfo* family = FamilyPalette::familyForSegment(c.segment);
        // Fatal, because the pointer is dereferenced in the checks that follow.
        ASSERT_NE(family, nullptr) << c.segment;
        EXPECT_STREQ(family->name, c.name) << c.segment;
        EXPECT_EQ(family->familyId, c.familyId) << c.segment;
        EXPECT_EQ(family->titleKey(), QString::fromLatin1(c.titleKey)) << c.segment;
        EXPECT_EQ(family->headerImageName(), QString::fromLatin1(c.header)) << c.segment;
        const Rgba got = rgba(family->colour());
        EXPECT_EQ(got.r, c.colour.r) << c.segment;
        EXPECT_EQ(got.g, c.colour.g) << c.segment;
        EXPECT_EQ(got.b, c.colour.b) << c.segment;
        EXPECT_EQ(got.a, c.colour.a) << c.segment;
        // Compares addresses: both lookups must return the same row of one table, not equal
        // copies.
        EXPECT_EQ(FamilyPalette::familyWithId(c.familyId), family) << c.segment;
    }
    // The shift does not wrap a second time: 22 - 8 is 14, one past the last index. A remainder by
    // 14 would turn this segment into water.
    EXPECT_EQ(FamilyPalette::familyForSegment(22), nullptr);
    EXPECT_EQ(FamilyPalette::familyAtWheelIndex(-1), nullptr);
    EXPECT_EQ(FamilyPalette::familyAtWheelIndex(14), nullptr);
    EXPECT_EQ(FamilyPalette::familyWithId(14), nullptr);
}

TEST(FamilyPalette, RowsAreConsistent)
{
    QSet<qint64> ids;
    int row = 0;
    // Taken by reference, since the address of the row is compared with what the lookup returns.
    for (const FamilyInfo& family : FamilyPalette::families()) {
        EXPECT_EQ(family.wheelIndex, row) << family.name;
        EXPECT_EQ(FamilyPalette::familyForSegment(family.segment), &family) << family.name;
        EXPECT_EQ(family.colour(), KivoColor::colorWithCSS(QString::fromLatin1(family.colourText))) << family.name;
        EXPECT_EQ(family.bodyKey(), QStringLiteral("explore.%1.body").arg(QString::fromLatin1(family.textKey)));
        ids.insert(family.familyId);
        ++row;
    }
    // A set keeps one copy of each id, so two rows sharing an id would leave it smaller than the
    // number of families.
    EXPECT_EQ(ids.size(), FamilyPalette::kFamilyCount);
}

// Every key of the table has a text in every language the kiosk ships, and
// every header picture is in the bundle, so no family shows a bare key or an
// empty header.
TEST(FamilyPalette, BundleHoldsTextsAndPictures)
{
    const QStringList languages{QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("nl"), QStringLiteral("de")};
    for (const FamilyInfo& family : FamilyPalette::families()) {
        for (const QString& code : languages) {
            // The braces make a list of QStrings that lives until the loop ends, so the reference
            // to each key stays valid.
            for (const QString& key : {family.titleKey(), family.bodyKey()}) {
                const QString text = Bundle::localizedStringForKeyInLanguage(key, code);
                EXPECT_FALSE(text.isEmpty()) << qPrintable(key) << " " << qPrintable(code);
                // A text equal to its own key counts as missing, just like an empty one.
                EXPECT_NE(text, key) << qPrintable(key) << " " << qPrintable(code);
            }
        }
        EXPECT_FALSE(Bundle::pathForResource(family.headerImageName(), QStringLiteral("svg")).isNull())
            << family.headerImage;
    }
}
