// The kivo program and the libraries it opens on first use: none of them on
// the way to the home screen, and a kiosk whose libcurl cannot be used says
// so and goes on serving customers.
#include "tests/support/DriverClient.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class LibraryLoad : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Starts `kivo --drive` on the offscreen platform with this test's
    // configuration overlay (when written) and `extra` in its environment;
    // its log goes to log().
    QProcess* startKiosk(const QList<std::pair<QString, QString>>& extra = {})
    {
        kiosk_ = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KIVO_DATA_DIR", dir_.filePath("documents"));
        env.insert("KIVO_CONFIG_DIR", dir_.filePath("etc"));
        for (const auto& [name, value] : extra) {
            env.insert(name, value);
        }
        kiosk_->setProcessEnvironment(env);
        kiosk_->setStandardErrorFile(dir_.filePath("kiosk.log"));
        kiosk_->start(QStringLiteral(KIVO_PROGRAM), {"--drive"});
        EXPECT_TRUE(kiosk_->waitForStarted(5000));
        return kiosk_.get();
    }
    void writeOverlay(const QString& entries)
    {
        QDir().mkpath(dir_.filePath("etc"));
        QFile overlay(dir_.filePath("etc/perfume-config.plist"));
        ASSERT_TRUE(overlay.open(QIODevice::WriteOnly));
        overlay.write(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries +
                       "</dict></plist>\n")
                          .toUtf8());
    }
    QByteArray log() const
    {
        QFile file(dir_.filePath("kiosk.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Taps the intro's start button and waits until the home screen stands.
    void goHome(QProcess* kiosk)
    {
        EXPECT_TRUE(kivo::test::sendCommand(kiosk, "tap goButton")["ok"].toBool());
        EXPECT_TRUE(kivo::test::sendCommand(kiosk, "wait 500")["ok"].toBool());
        EXPECT_EQ(kivo::test::sendCommand(kiosk, "dump")["screen"].toString(), "KivoHomeViewController");
    }
    void quit(QProcess* kiosk)
    {
        EXPECT_TRUE(kivo::test::sendCommand(kiosk, "quit")["ok"].toBool());
        ASSERT_TRUE(kiosk->waitForFinished(10000));
        EXPECT_EQ(kiosk->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(kiosk->exitCode(), 0);
    }

    QTemporaryDir dir_;
    std::unique_ptr<QProcess> kiosk_;
};

TEST_F(LibraryLoad, AKioskOnItsHomeScreenHasNotLoadedTheLibrariesOfTransfersPrintingAndQrCodes)
{
    // Without a service or an analytics server nothing is transferred, and
    // nothing is printed or shown as a QR code on the way to the home screen.
    QProcess* kiosk = startKiosk();
    goHome(kiosk);
    QFile maps(QStringLiteral("/proc/%1/maps").arg(kiosk->processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    ASSERT_TRUE(mapped.contains("/libQt6Core.so.6")) << "the map names the libraries by their files";
    for (const char* library : {"/libcurl.so.4", "/libcups.so.2", "/libqrencode.so.4"}) {
        EXPECT_FALSE(mapped.contains(library)) << library << " is loaded on the home screen";
    }
    quit(kiosk);
}

TEST_F(LibraryLoad, AKioskWhoseLibcurlCannotBeUsedSaysWhyAndGoesOnServing)
{
    // The loader finds a library named libcurl.so.4 that is not libcurl (as a
    // broken install might leave one): it opens, and has none of its entry
    // points. The home screen asks the service for a newer catalogue.
    writeOverlay(QStringLiteral("<key>service_url</key><string>http://127.0.0.1:9</string>"));
    QProcess* kiosk = startKiosk({{"LD_LIBRARY_PATH", QStringLiteral(KIVO_NOT_CURL_DIR)}});
    goHome(kiosk);
    EXPECT_TRUE(kivo::test::sendCommand(kiosk, "tap scentButton")["ok"].toBool());
    EXPECT_NE(kivo::test::sendCommand(kiosk, "dump")["screen"].toString(), "KivoHomeViewController");
    quit(kiosk);
    const QByteArray written = log();
    EXPECT_TRUE(written.contains("HTTP transfers, mail and analytics cannot work: libcurl.so.4 has no curl_"))
        << written.toStdString();
}

}  // namespace
