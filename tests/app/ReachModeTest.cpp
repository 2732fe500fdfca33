// Reach mode through the remote driver: on a display taller than the kiosk's
// picture, every screen's controls sit in the lower half of the window, within
// a seated customer's reach; without the key, or on a display no taller than
// the picture, the canvas stays where it always was.
#include "tests/support/DriverClient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

QRect rectOf(const QJsonValue& value)
{
    const QJsonArray f = value.toArray();
    return f.size() == 4 ? QRect(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt()) : QRect();
}

class ReachMode : public ::testing::Test {
protected:
    void start(bool reachMode, const QString& size)
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(dir_.filePath("etc")));
        QFile config(dir_.filePath("etc/perfume-config.plist"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>home_page_timeout</key><real>600</real><key>reach_mode</key>)") +
                     (reachMode ? "<true/>" : "<false/>") + "</dict></plist>\n");
        config.close();
        kivo_ = std::make_unique<QProcess>();
        kivo::test::startKiosk(kivo_.get(), QStringLiteral(KIVO_PROGRAM), dir_.path(),
                               {"--drive", "--size", size});
        ASSERT_TRUE(kivo_->waitForStarted(5000));
    }

    void TearDown() override
    {
        if (kivo_) {
            kivo::test::sendCommand(kivo_.get(), "quit");
            kivo_->waitForFinished(10000);
        }
    }

    QJsonObject send(const QString& command) { return kivo::test::sendCommand(kivo_.get(), command); }

    // Adds to `outside` every view on show that lies outside `area` (window
    // pixels); returns how many controls (buttons, cells, fields, keys, the
    // wheel) were among those checked.
    int controlsCheckedInside(const QJsonObject& dump, const QRect& area, QStringList& outside) const
    {
        const QRect canvas = rectOf(dump["canvasInWindow"]);
        const double scale = canvas.width() / 1024.0;
        static const QRegularExpression control(QStringLiteral("Button|Cell|Field|Key|Wheel"));
        int controls = 0;
        for (const QJsonValue view : dump["views"].toArray()) {
            const QRect onCanvas = rectOf(view["frame"]) & QRect(0, 0, 1024, 768);
            if (onCanvas.isEmpty()) {
                continue;
            }
            const QRectF inWindow(canvas.x() + onCanvas.x() * scale, canvas.y() + onCanvas.y() * scale,
                                  onCanvas.width() * scale, onCanvas.height() * scale);
            controls += view["class"].toString().contains(control) ? 1 : 0;
            // Scaling may round the canvas's own place by a pixel.
            if (!QRectF(area).adjusted(-1, -1, 1, 1).contains(inWindow)) {
                outside << view["name"].toString() + " of " + dump["screen"].toString();
            }
        }
        return controls;
    }

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> kivo_;
};

TEST_F(ReachMode, EveryScreensControlsLieInTheLowerHalfOfATallDisplay)
{
    start(true, "1080x1920");
    const QRect lowerHalf(0, 960, 1080, 960);
    // The intro, the home screen and each way the home screen opens.
    const QStringList ways{"matchButton", "exploreButton", "scentButton", "styleButton", "brandButton"};
    QStringList outside;
    EXPECT_GT(controlsCheckedInside(send("dump"), lowerHalf, outside), 0);
    ASSERT_TRUE(send("tap goButton")["ok"].toBool());
    QJsonObject home = send("dump");
    ASSERT_EQ(home["screen"].toString(), "KivoHomeViewController");
    EXPECT_GE(controlsCheckedInside(home, lowerHalf, outside), 5);
    for (const QString& way : ways) {
        ASSERT_TRUE(send("tap " + way)["ok"].toBool()) << way.toStdString();
        send("wait 50");
        const QJsonObject screen = send("dump");
        EXPECT_NE(screen["screen"].toString(), "KivoHomeViewController") << way.toStdString();
        EXPECT_GT(controlsCheckedInside(screen, lowerHalf, outside), 0) << way.toStdString();
        ASSERT_TRUE(send("tap backButton")["ok"].toBool()) << way.toStdString();
        send("wait 50");
    }
    EXPECT_TRUE(outside.isEmpty()) << outside.join(", ").toStdString();
}

TEST_F(ReachMode, TheCanvasMovesOnlyInReachModeOnADisplayTallerThanIt)
{
    struct Case {
        const char* name;
        bool reachMode;
        const char* size;
        QRect canvas;  // where the canvas shows, in window pixels
    } const cases[] = {
        // 1080 / 1024 scales the canvas to 1080 x 810.
        {"tall_display_without_the_key", false, "1080x1920", QRect(0, 555, 1080, 810)},
        {"tall_display_in_reach_mode", true, "1080x1920", QRect(0, 1110, 1080, 810)},
        {"twice_as_tall_one_to_one", true, "1024x1536", QRect(0, 768, 1024, 768)},
        {"display_of_the_canvas_size", true, "1024x768", QRect(0, 0, 1024, 768)},
        {"wide_display_in_reach_mode", true, "2048x768", QRect(512, 0, 1024, 768)},
    };
    for (const Case& c : cases) {
        start(c.reachMode, QString::fromLatin1(c.size));
        const QJsonObject dump = send("dump");
        const QRect shown = rectOf(dump["canvasInWindow"]);
        // Scaling may round a pixel either way.
        EXPECT_LE(std::abs(shown.y() - c.canvas.y()), 1) << c.name;
        EXPECT_LE(std::abs(shown.x() - c.canvas.x()), 1) << c.name;
        EXPECT_LE(std::abs(shown.height() - c.canvas.height()), 1) << c.name;
        EXPECT_LE(std::abs(shown.width() - c.canvas.width()), 1) << c.name;
        TearDown();
        kivo_.reset();
    }
}

}  // namespace
