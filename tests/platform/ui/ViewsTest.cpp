#include "platform/core/Bundle.h"
#include "platform/ui/BandedPaint.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageButton.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace kivo {
namespace {

class PictureTest : public test::ScratchEnvironment {
protected:
    void SetUp() override
    {
        ScratchEnvironment::SetUp();
        Image::clearCache();
        QImage red(40, 20, QImage::Format_ARGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(bundleFile("button_home.png")));
        ASSERT_TRUE(red.save(bundleFile("logo@2x.png")));
        ASSERT_TRUE(red.save(bundleFile("1.jpg")));
        QFile svg(bundleFile("female.svg"));
        ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='24' height='30'>"
                  "<rect width='24' height='30' fill='blue'/></svg>");
    }
    void TearDown() override
    {
        Image::clearCache();
        ScratchEnvironment::TearDown();
    }
};

TEST_F(PictureTest, PicturesResolveByResourceNameInPoints)
{
    struct Case {
        const char* name;
        QSize points;  // empty: no picture
    };
    const Case cases[] = {
        {"button_home", QSize(40, 20)},
        {"logo", QSize(20, 10)},       // "@2x": half its pixels
        {"1.jpg", QSize(40, 20)},      // the name carries its extension
        {"female", QSize(24, 30)},     // SVG at its own size
        {"missing", QSize()},
        {"../button_home", QSize()},   // names never leave the bundle
        {"", QSize()},
    };
    for (const Case& c : cases) {
        const QPixmap picture = Image::named(c.name);
        if (c.points.isValid()) {
            ASSERT_FALSE(picture.isNull()) << c.name;
            EXPECT_EQ(Image::pointSize(picture), c.points) << c.name;
        } else {
            EXPECT_TRUE(picture.isNull()) << c.name;
        }
    }

    ImageView view("female");
    EXPECT_EQ(view.sizeHint(), QSize(24, 30));
    EXPECT_EQ(view.property("imageName").toString(), "female");
    view.resize(48, 60);
    const QImage drawn = view.grab().toImage();
    EXPECT_EQ(QColor(drawn.pixel(drawn.width() / 2, drawn.height() / 2)), QColor(Qt::blue));

    ImageButton button("button_home");
    EXPECT_EQ(button.sizeHint(), QSize(40, 20));
    EXPECT_EQ(button.imageName(), "button_home");
    int taps = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++taps; });
    button.resize(button.sizeHint());
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(taps, 1);

    ImageView empty("missing");
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
}

// A covering render is the centre of the picture scaled to cover the size:
// the pixels of the whole render at the cover size, cut to the size.
TEST_F(PictureTest, ACoveringRenderIsTheCentreOfTheCoverSizedPicture)
{
    QFile svg(bundleFile("halves.svg"));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
              "<rect width='20' height='10' fill='red'/><rect y='10' width='20' height='10' fill='lime'/>"
              "<circle cx='10' cy='10' r='7' fill='blue'/></svg>");
    svg.close();
    QImage sides(40, 20, QImage::Format_ARGB32);
    sides.fill(Qt::red);
    for (int y = 0; y < 20; ++y) {
        for (int x = 20; x < 40; ++x) {
            sides.setPixel(x, y, qRgb(0, 255, 0));
        }
    }
    ASSERT_TRUE(sides.save(bundleFile("sides.png")));

    struct Case {
        const char* name;
        QSize size;
        QSize cover;  // the whole render the covering one is cut from
        QPoint cut;
    };
    const Case cases[] = {
        {"halves", QSize(40, 20), QSize(40, 40), QPoint(0, 10)},  // wider than the picture: top and bottom cut
        {"sides", QSize(20, 20), QSize(40, 20), QPoint(10, 0)},   // narrower: left and right cut
        {"halves", QSize(30, 30), QSize(30, 30), QPoint(0, 0)},   // the same shape: nothing cut
    };
    for (const Case& c : cases) {
        const QImage covering = Image::covering(c.name, c.size).toImage();
        ASSERT_EQ(covering.size(), c.size) << c.name;
        const QImage whole = Image::rendered(c.name, c.cover).toImage().copy(QRect(c.cut, c.size));
        EXPECT_EQ(covering.convertToFormat(QImage::Format_ARGB32), whole.convertToFormat(QImage::Format_ARGB32))
            << c.name << " at " << c.size.width() << "x" << c.size.height();
    }
    // The cut keeps both colours of each picture, centred.
    const QImage halves = Image::covering("halves", QSize(40, 20)).toImage();
    EXPECT_EQ(QColor(halves.pixel(0, 0)), QColor(Qt::red));
    EXPECT_EQ(QColor(halves.pixel(0, 19)), QColor(0, 255, 0));
    const QImage narrowed = Image::covering("sides", QSize(20, 20)).toImage();
    EXPECT_EQ(QColor(narrowed.pixel(0, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(narrowed.pixel(19, 10)), QColor(0, 255, 0));
    EXPECT_TRUE(Image::covering("missing", QSize(20, 20)).isNull());
}

TEST_F(PictureTest, AShopsOwnPictureInTheConfigurationFolderReplacesTheBundles)
{
    const QString shop = scratch_.filePath(QStringLiteral("shop-config"));
    ASSERT_TRUE(QDir().mkpath(shop));
    QImage green(30, 12, QImage::Format_ARGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(QDir(shop).filePath(QStringLiteral("logo.png"))));
    const QByteArray previous = qgetenv("KIVO_CONFIG_DIR");
    qputenv("KIVO_CONFIG_DIR", shop.toUtf8());

    // The shop's logo wins over the bundle's; other names still come from the bundle.
    EXPECT_EQ(Image::pathForName("logo"), QDir(shop).filePath(QStringLiteral("logo.png")));
    EXPECT_EQ(Image::pointSize(Image::named("logo")), QSize(30, 12));
    EXPECT_EQ(Image::pathForName("button_home"), bundleFile("button_home.png"));
    EXPECT_TRUE(Image::pathForName("../logo").isNull());

    qputenv("KIVO_CONFIG_DIR", previous);
}

TEST_F(PictureTest, RendersAtARequestedSizeAndNamesTheWidget)
{
    struct Case {
        const char* name;
        QSize size;
        QSize pixels;  // empty: no picture
    };
    const Case cases[] = {
        {"female", QSize(48, 48), QSize(48, 48)},        // an SVG fills the size exactly
        {"female", QSize(), QSize(24, 30)},              // its own size, a pixel a point
        {"button_home", QSize(20, 20), QSize(20, 10)},   // others keep their proportions
        {"button_home", QSize(), QSize(40, 20)},
        {"missing", QSize(24, 24), QSize()},
    };
    for (const Case& c : cases) {
        const QPixmap picture = Image::rendered(c.name, c.size);
        if (c.pixels.isValid()) {
            ASSERT_FALSE(picture.isNull()) << c.name;
            EXPECT_EQ(picture.size(), c.pixels) << c.name;
            EXPECT_EQ(picture.devicePixelRatio(), 1.0) << c.name;
        } else {
            EXPECT_TRUE(picture.isNull()) << c.name;
        }
    }
    const QImage drawn = Image::rendered("female", QSize(48, 48)).toImage();
    EXPECT_EQ(QColor(drawn.pixel(47, 47)), QColor(Qt::blue));
    EXPECT_EQ(Image::naturalSize("female"), QSize(24, 30));
    EXPECT_FALSE(Image::naturalSize("missing").isValid());
    // Another bundle folder with a picture of the same name shows its own.
    QTemporaryDir other;
    QImage green(10, 10, QImage::Format_ARGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(QDir(other.path()).filePath("button_home.png")));
    Bundle::setResourcePath(other.path());
    EXPECT_EQ(Image::naturalSize("button_home"), QSize(10, 10));
    Bundle::setResourcePath(bundlePath());
    EXPECT_EQ(Image::naturalSize("button_home"), QSize(40, 20));

    QLabel label;
    Image::show(&label, "female", QSize(12, 15));
    EXPECT_EQ(label.pixmap().size(), QSize(12, 15));
    EXPECT_EQ(Image::nameOf(&label), "female");
    QPushButton button;
    Image::show(&button, "button_home");
    EXPECT_EQ(button.iconSize(), QSize(40, 20));
    EXPECT_EQ(Image::nameOf(&button), "button_home");
    // A missing picture leaves the widget empty but still named.
    Image::show(&label, "missing");
    EXPECT_TRUE(label.pixmap().isNull());
    EXPECT_EQ(Image::nameOf(&label), "missing");
}

// Painting in bands covers every row of the area in exactly one band of at
// most kDeviceRows device rows, also on a high-density device, and gives the
// pixels of painting at once: the same for fills and frames; a turned picture
// may differ on its soft edges by a few levels of 255, as Qt's rasterizer starts
// each band's edge coverage afresh.
TEST(BandedPaintTest, BandsCoverTheAreaOnceAndPaintTheSamePixels)
{
    QImage picture(60, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 40, 90, 180));
    using Draw = std::function<void(QPainter&, const QRect&)>;
    struct Case {
        const char* name;
        Draw draw;
        int allowed;  // the largest difference of a channel
    };
    const Case cases[] = {
        {"gradient and frame",
         [](QPainter& painter, const QRect& area) {
             painter.setRenderHint(QPainter::Antialiasing);
             QRadialGradient glow(area.width() / 2.0, area.height() * 0.42, area.width() * 0.75);
             glow.setColorAt(0, QColor(0x3a, 0x2c, 0x3a));
             glow.setColorAt(1, QColor(0x0d, 0x0d, 0x0f));
             painter.fillRect(area, glow);
             painter.setPen(QPen(QColor(0xc6, 0xa1, 0x5b, 90), 1));
             painter.drawRect(QRectF(area).adjusted(18.5, 18.5, -18.5, -18.5));
         },
         0},
        {"turned picture",
         [&picture](QPainter& painter, const QRect&) {
             painter.setRenderHint(QPainter::Antialiasing);
             painter.setRenderHint(QPainter::SmoothPixmapTransform);
             painter.translate(90, 70);
             painter.rotate(33);
             painter.drawImage(QRectF(-30, -20, 60, 40), picture);
         },
         4},
    };
    const QRect area(0, 0, 200, 157);
    for (const Case& c : cases) {
        for (const qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << ratio);
            QImage whole(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            whole.setDevicePixelRatio(ratio);
            whole.fill(Qt::white);
            QImage banded = whole;
            {
                QPainter painter(&whole);
                c.draw(painter, area);
            }
            QList<QRect> bands;
            {
                QPainter painter(&banded);
                BandedPaint::paint(painter, area, [&](QPainter& band, const QRect& rows) {
                    bands.append(rows);
                    c.draw(band, area);
                });
            }
            int next = area.top();
            for (const QRect& band : bands) {
                EXPECT_EQ(band.top(), next);
                EXPECT_EQ(band.left(), area.left());
                EXPECT_EQ(band.width(), area.width());
                EXPECT_LE(band.height() * ratio, BandedPaint::kDeviceRows);
                next = band.bottom() + 1;
            }
            EXPECT_EQ(next, area.bottom() + 1);
            int most = 0;
            for (int y = 0; y < whole.height(); ++y) {
                for (int x = 0; x < whole.width(); ++x) {
                    const QRgb a = whole.pixel(x, y);
                    const QRgb b = banded.pixel(x, y);
                    most = std::max({most, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                }
            }
            EXPECT_LE(most, c.allowed);
        }
    }
}

TEST(PopoverTest, ClosesOnATapOutsideAndSaysSo)
{
    NavigationController nav;
    nav.window()->show();
    nav.setRootViewController(std::make_unique<ViewController>());
    QWidget* screen = nav.topViewController()->view();
    auto* anchor = new QPushButton("share", screen);
    anchor->setGeometry(900, 10, 60, 40);
    anchor->show();

    auto* content = new QPushButton("Email");
    content->setObjectName("emailButton");
    Popover popover(content);
    popover.setContentSize(QSize(300, 200));
    QSignalSpy outside(&popover, &Popover::dismissedByOutsideTap);
    QSignalSpy dismissed(&popover, &Popover::dismissed);
    popover.presentFromView(anchor);
    ASSERT_TRUE(popover.isShowing());

    // Below the anchor, kept inside the canvas, over everything else.
    QWidget* panel = popover.panel();
    ASSERT_NE(panel, nullptr);
    const QRect inCanvas(panel->mapTo(nav.canvas(), QPoint(0, 0)), panel->size());
    EXPECT_GT(inCanvas.top(), anchor->mapTo(nav.canvas(), QPoint(0, 0)).y() + 39);
    EXPECT_LE(inCanvas.right(), 1024);
    EXPECT_EQ(content->window(), nav.window());

    // A tap inside does not close it.
    int contentTaps = 0;
    QObject::connect(content, &QPushButton::clicked, [&] { ++contentTaps; });
    QTest::mouseClick(content, Qt::LeftButton);
    EXPECT_EQ(contentTaps, 1);
    EXPECT_TRUE(popover.isShowing());

    // A tap outside closes it and says so; the screen below gets no tap.
    int anchorTaps = 0;
    QObject::connect(anchor, &QPushButton::clicked, [&] { ++anchorTaps; });
    QTest::mouseClick(nav.canvas()->childAt(100, 600), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popover.isShowing(); }, 1000));
    EXPECT_EQ(outside.count(), 1);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_EQ(anchorTaps, 0);
    EXPECT_EQ(popover.contentWidget(), content);

    // Shown again and closed by code: no outside-tap signal.
    popover.presentFromView(anchor);
    popover.dismiss();
    EXPECT_EQ(outside.count(), 1);
    EXPECT_EQ(dismissed.count(), 2);
}

TEST(PopoverTest, ContentOutlivesTheWindowItShowedIn)
{
    auto* content = new QPushButton("Print");
    Popover popover(content);
    {
        NavigationController nav;
        nav.setRootViewController(std::make_unique<ViewController>());
        auto* anchor = new QPushButton("share", nav.topViewController()->view());
        anchor->setGeometry(10, 10, 40, 40);
        popover.presentFromView(anchor);
        ASSERT_TRUE(popover.isShowing());
    }
    EXPECT_FALSE(popover.isShowing());
    EXPECT_EQ(popover.contentWidget(), content);
    // Shown again elsewhere, it works as before.
    NavigationController nav;
    nav.setRootViewController(std::make_unique<ViewController>());
    popover.presentFromView(nav.topViewController()->view());
    EXPECT_TRUE(popover.isShowing());
    EXPECT_EQ(content->window(), nav.window());
}

TEST(WindowTest, BiggerWindowShowsTheCanvasScaledAndTapsReachTheRightView)
{
    NavigationController nav;
    nav.setRootViewController(std::make_unique<ViewController>());
    auto* button = new QPushButton("go", nav.topViewController()->view());
    button->setGeometry(500, 300, 100, 50);
    button->show();
    int taps = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++taps; });

    nav.window()->resize(2048, 1536);
    nav.window()->show();
    EXPECT_DOUBLE_EQ(nav.window()->scale(), 2.0);
    EXPECT_EQ(nav.canvas()->size(), QSize(1024, 768));
    auto* view = nav.window()->findChild<QGraphicsView*>("canvasView");
    ASSERT_NE(view, nullptr);
    // The button stands at (500, 300 + bar) points, so at twice that in pixels.
    const QPoint centre = (QPoint(550, 325 + 64)) * 2;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(taps, 1);

    // Back to the canvas size: one point to one pixel again.
    nav.window()->resize(1024, 768);
    EXPECT_DOUBLE_EQ(nav.window()->scale(), 1.0);
    EXPECT_EQ(nav.canvas()->parentWidget(), nav.window());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(Window::main(), nav.window());

    // Lists scroll by dragging in a scaled window too.
    nav.window()->resize(2048, 1536);
    auto* list = new TableView(nav.topViewController()->view());
    list->setRowHeight(44);
    struct Rows : TableViewDataSource {
        int numberOfRowsInSection(TableView&, int) override { return 500; }
        TableViewCell* cellForRowAtIndexPath(TableView& view, const IndexPath& path) override
        {
            return view.dequeueReusableCell("row", path);
        }
    } rows;
    list->registerClass<TableViewCell>("row");
    list->setDataSource(&rows);
    list->setGeometry(0, 0, 400, 600);
    list->show();
    list->reloadData();
    view = nav.window()->findChild<QGraphicsView*>("canvasView");
    ASSERT_NE(view, nullptr);
    QWidget* port = view->viewport();
    QTest::mousePress(port, Qt::LeftButton, {}, QPoint(200, 1000));
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(port, QPoint(200, 1000 - step * 60), 10);
        QTest::qWait(16);
    }
    QTest::mouseRelease(port, Qt::LeftButton, {}, QPoint(200, 400), 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->contentOffset().y() > 100; }, 2000));
    list->stopScrolling();

    // A window smaller than the canvas (a small kiosk panel) shows all of it,
    // scaled down, and taps still reach the right view.
    list->hide();
    nav.window()->resize(512, 384);
    EXPECT_DOUBLE_EQ(nav.window()->scale(), 0.5);
    view = nav.window()->findChild<QGraphicsView*>("canvasView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->mapFromScene(QPointF(1024, 768)), QPoint(512, 384));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(550, 325 + 64) / 2);
    EXPECT_EQ(taps, 3);

    // A window closed while scaled takes its canvas and screens with it.
    {
        NavigationController scaled;
        scaled.setRootViewController(std::make_unique<ViewController>());
        scaled.window()->resize(1920, 1080);
        scaled.window()->show();
        EXPECT_DOUBLE_EQ(scaled.window()->scale(), 1080.0 / 768.0);
        EXPECT_EQ(Window::main(), scaled.window());
    }
    EXPECT_EQ(Window::main(), nullptr);
}

}  // namespace
}  // namespace kivo
