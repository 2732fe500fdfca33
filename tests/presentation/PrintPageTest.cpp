// The printed page of a fragrance as it comes out of a real CUPS queue: drawn
// for paper (light, at print resolution) with the picture and the shop's
// branding kept, read back from the queue's PDF with poppler's tools.
#include "tests/platform/ui/CupsServer.h"
#include "tests/platform/ui/PrintedPage.h"
#include "tests/presentation/ShareFixture.h"


namespace kivo {
namespace {

using test::Sharing;

// The share of a page's pixels that is ink: 0 for white paper, 1 for black.
double inkCoverage(const QImage& page)
{
    const QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    double ink = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            ink += 255 - row[x];
        }
    }
    return ink / (255.0 * grey.width() * grey.height());
}

// Pixels of a colour close to `colour`, in the rows from `top` to `bottom`
// (all rows by default).
int pixelsLike(const QImage& page, const QColor& colour, int top = 0, int bottom = -1)
{
    int count = 0;
    for (int y = top; y < (bottom < 0 ? page.height() : bottom); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            count += std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40 &&
                     std::abs(pixel.blue() - colour.blue()) < 40;
        }
    }
    return count;
}

TEST_F(Sharing, ThePrintedPageIsDrawnForPaperWithThePictureAndTheShopsBranding)
{
    test::CupsServer cups;
    if (!cups.isRunning()) {
        GTEST_SKIP() << cups.failure().toStdString();
    }
    ASSERT_TRUE(cups.addQueue("Paper")) << cups.failure().toStdString();
    // The bottle: a blue bottle on a pale ground, as the catalogue's pictures are.
    QDir().mkpath(bundleFile("fragrance images"));
    QImage bottle(600, 800, QImage::Format_RGB32);
    bottle.fill(QColor(0xf2, 0xee, 0xea));
    QPainter(&bottle).fillRect(200, 250, 200, 450, QColor(0x20, 0x50, 0xd0));
    ASSERT_TRUE(bottle.save(bundleFile("fragrance images/eclat.jpg")));
    configure({{"printer", "Paper"}});

    KivoFragranceDetailsViewController* page = openDetails(1);
    ASSERT_NE(page, nullptr);
    tap(page->shareButtonItem());
    tap(named("printButton"));
    tap(named("printConfirmButton"));
    EXPECT_EQ(page->findChild<PrintPanel*>(), nullptr);
    EXPECT_EQ(named("printConfirmButton"), nullptr) << "printed: the panel closed";
    ASSERT_TRUE(cups.waitUntilIdle("Paper"));
    const QString printed = cups.outputFolder() + "/Paper.pdf";
    ASSERT_TRUE(QFileInfo(printed).size() > 0) << "the queue wrote nothing";

    // At least 200 pixels an inch on paper.
    EXPECT_GE(test::pictureResolution(printed), 200);
    // The sheet as the printer puts it on paper, at 50 dots an inch.
    const QImage sheet = test::rasterise(printed, 50, documentsFile("sheet"));
    ASSERT_FALSE(sheet.isNull());
    EXPECT_GT(sheet.height(), sheet.width()) << "a portrait sheet";
    const double ink = inkCoverage(sheet);
    EXPECT_LT(ink, 0.10) << "a light page, not a screen's dark ground";
    EXPECT_GT(ink, 0.01) << "the page has its content";
    EXPECT_EQ(sheet.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(sheet.pixelColor(sheet.width() / 2, sheet.height() - 5), QColor(Qt::white));
    // The bottle's blue and the branding picture's red are on the sheet.
    EXPECT_GT(pixelsLike(sheet, QColor(0x20, 0x50, 0xd0)), 500) << "the fragrance's picture";
    EXPECT_GT(pixelsLike(sheet, QColor(0xe0, 0x10, 0x10)), 100) << "the shop's branding picture";
    // Dark text on white: the name, the notes, the story.
    EXPECT_GT(pixelsLike(sheet, QColor(0x1c, 0x1a, 0x18)), 200);
}

// Rows of the page with anything but white paper between `top` and `bottom`.
int inkedRows(const QImage& page, int top, int bottom)
{
    int rows = 0;
    for (int y = top; y < bottom; ++y) {
        bool ink = false;
        for (int x = 0; x < page.width() && !ink; ++x) {
            ink = page.pixel(x, y) != qRgb(255, 255, 255);
        }
        rows += ink;
    }
    return rows;
}

TEST(FragrancePrintPageTest, TextStaysOnTheSheetAndTheShopsNameStandsInForAMissingPicture)
{
    FragrancePrintContent content;
    content.name = "Rose Absolue";
    content.story = QString("Petals and rain. ").repeated(600);
    content.notes = {{"Top notes", {"Bergamot", "Neroli"}}, {"Heart notes", {"Rose"}}};
    content.retailer = "Parfumerie Lys";
    content.brandImage = "no-such-picture";
    const QImage page = FragrancePrintPage::render(content, 100);
    EXPECT_EQ(page.size(), QSize(827, 1169)) << "A4 at 100 pixels an inch";
    EXPECT_EQ(page.dotsPerMeterX(), qRound(100 / 0.0254));

    const qreal scale = 100 / 72.0;
    // The shop's name in the head (40 to 80 points), where the picture would be.
    EXPECT_GT(inkedRows(page, qRound(40 * scale), qRound(80 * scale)), 5);
    // The story was cut short: the strip above the foot's rule (at 758
    // points) is clear, and the notes' gold headings are still on the page.
    EXPECT_EQ(inkedRows(page, qRound(747 * scale), qRound(756 * scale)), 0);
    EXPECT_GT(inkedRows(page, qRound(756 * scale), qRound(760 * scale)), 0) << "the foot's rule";
    EXPECT_GT(pixelsLike(page, QColor(0x9a, 0x74, 0x32), qRound(600 * scale), qRound(747 * scale)), 30)
        << "the notes' headings";
}

}  // namespace
}  // namespace kivo
