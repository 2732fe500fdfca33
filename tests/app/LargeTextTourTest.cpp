// The tour with large text on: every screen in the four languages, each text
// measured against its view and its ground at one and a half times its size.
#include "tests/support/DriverClient.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The shop defaults, and the demo shop's overlay, which also offers mail and
// the phone link, so its tour shows their panels.
class LargeTextTour : public ::testing::TestWithParam<const char*> {};

TEST_P(LargeTextTour, EveryTextFitsAndReadsAtOneAndAHalfTimesItsSize)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir().mkpath(dir.filePath("etc")));
    QByteArray overlay = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict></dict></plist>
)";
    if (const QString shop = QString::fromUtf8(GetParam()); !shop.isEmpty()) {
        QFile demo(QStringLiteral(KIVO_DEMO_CONFIG_DIR "/perfume-config.plist"));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        overlay = demo.readAll();
        ASSERT_TRUE(QFile::copy(QStringLiteral(KIVO_DEMO_CONFIG_DIR "/logo.svg"), dir.filePath("etc/logo.svg")));
    }
    const qsizetype open = overlay.indexOf("<dict>");
    ASSERT_GE(open, 0);
    overlay.insert(open + 6, "<key>large_text</key><true/>");
    QFile config(dir.filePath("etc/perfume-config.plist"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(overlay);
    config.close();
    QProcess kivo;
    kivo::test::startKiosk(&kivo, QStringLiteral(KIVO_PROGRAM), dir.path(), {"--tour", dir.filePath("tour")});
    ASSERT_TRUE(kivo.waitForStarted(5000));
    ASSERT_TRUE(kivo.waitForFinished(240000));
    // The tour names, one line each, every text that does not fit its view
    // or is too faint against its ground, in any of the four languages, and
    // then fails.
    const QString said = QString::fromUtf8(kivo.readAllStandardError());
    const qsizetype faint = said.indexOf(QLatin1String("texts are too faint"));
    EXPECT_LT(faint, 0) << said.mid(faint).toStdString();
    static const QRegularExpression problem(QStringLiteral(R"(^(en|fr|nl|de) (\S+): (\S+) ")"),
                                            QRegularExpression::MultilineOption);
    QStringList unfit;
    for (auto it = problem.globalMatch(said); it.hasNext();) {
        unfit << it.next().captured(0);
    }
    EXPECT_EQ(unfit, QStringList()) << said.toStdString();
    EXPECT_EQ(kivo.exitCode(), 0) << said.toStdString();
    const QStringList written = QString::fromUtf8(kivo.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_GE(written.size(), 20);
    for (const QString& path : written) {
        EXPECT_EQ(QImage(path).size(), QSize(1024, 768)) << path.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Shops, LargeTextTour, ::testing::Values("", "demo"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param == 0 ? "ShopDefaults" : "DemoShop");
                         });

}  // namespace
