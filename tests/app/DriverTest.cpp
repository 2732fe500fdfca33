// The kivo program end to end on the offscreen platform: the remote driver's
// commands and answers, the tour, and --set-token / --open-url from a second
// process.
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class KivoProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QProcess* start(const QStringList& arguments)
    {
        auto* process = new QProcess;
        processes_.emplace_back(process);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KIVO_DATA_DIR", dir_.filePath("documents"));
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(KIVO_PROGRAM), arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

    // Sends one command and reads its one-line answer.
    QJsonObject send(QProcess* process, const QString& command)
    {
        process->write(command.toUtf8() + "\n");
        process->waitForBytesWritten(2000);
        while (!process->canReadLine()) {
            if (!process->waitForReadyRead(10000)) {
                ADD_FAILURE() << "no answer to " << command.toStdString();
                return {};
            }
        }
        const QByteArray line = process->readLine();
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        return document.object();
    }

    static QJsonObject viewNamed(const QJsonObject& dump, const QString& name)
    {
        for (const QJsonValue& view : dump["views"].toArray()) {
            if (view.toObject()["name"].toString() == name) {
                return view.toObject();
            }
        }
        return {};
    }

    QTemporaryDir dir_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(KivoProgram, DriverAnswersEveryCommandWithOneJsonLine)
{
    QProcess* kivo = start({"--drive"});
    QJsonObject dump = send(kivo, "dump");
    EXPECT_EQ(dump["screen"].toString(), "KivoIntroViewController");
    EXPECT_EQ(dump["stack"].toArray().size(), 1);
    EXPECT_TRUE(dump["alert"].isNull());
    const QJsonObject go = viewNamed(dump, "goButton");
    ASSERT_FALSE(go.isEmpty());
    EXPECT_EQ(go["class"].toString(), "QPushButton");
    EXPECT_EQ(go["frame"].toArray().size(), 4);
    EXPECT_EQ(viewNamed(dump, "language_101")["image"].toString(), "intro_en_button");

    EXPECT_TRUE(send(kivo, "frobnicate now").contains("error"));
    EXPECT_TRUE(send(kivo, "tap noSuchView").contains("error"));

    EXPECT_TRUE(send(kivo, "doubleTap broughtToYouLabel")["ok"].toBool());
    dump = send(kivo, "dump");
    EXPECT_EQ(dump["alert"].toObject()["title"].toString(), "App Details");
    EXPECT_EQ(dump["alert"].toObject()["buttons"].toArray().first().toString(), "OK");
    // The alert's dimmed layer keeps taps from the screen below.
    EXPECT_TRUE(send(kivo, "tap goButton").contains("error"));
    EXPECT_EQ(send(kivo, "dump")["screen"].toString(), "KivoIntroViewController");
    EXPECT_TRUE(send(kivo, "tap text:OK")["ok"].toBool());

    EXPECT_TRUE(send(kivo, "tap goButton")["ok"].toBool());
    EXPECT_TRUE(send(kivo, "wait 50")["ok"].toBool());
    dump = send(kivo, "dump");
    EXPECT_EQ(dump["screen"].toString(), "KivoHomeViewController");
    EXPECT_EQ(dump["stack"].toArray().size(), 2);
    const QJsonArray lower = viewNamed(dump, "scentButton")["frame"].toArray();
    ASSERT_EQ(lower.size(), 4);
    EXPECT_EQ(lower[3].toInt(), 333);  // 768 x 111/256

    EXPECT_TRUE(send(kivo, "open-url kivo://product?code=NOSUCHCODE")["ok"].toBool());
    dump = send(kivo, "dump");
    EXPECT_EQ(dump["alert"].toObject()["title"].toString(), "No Matching Fragrance");
    EXPECT_EQ(dump["screen"].toString(), "KivoIntroViewController");
    EXPECT_TRUE(send(kivo, "tap text:OK")["ok"].toBool());

    const QString shot = dir_.filePath("intro.png");
    EXPECT_TRUE(send(kivo, "screenshot " + shot)["ok"].toBool());
    EXPECT_EQ(QImage(shot).size(), QSize(1024, 768));
    EXPECT_TRUE(send(kivo, "background")["ok"].toBool());
    EXPECT_TRUE(send(kivo, "foreground")["ok"].toBool());
    EXPECT_TRUE(send(kivo, "key Escape")["ok"].toBool());
    EXPECT_TRUE(send(kivo, "key NotAKey").contains("error"));
    EXPECT_TRUE(send(kivo, "drag 600 400 200 400 100")["ok"].toBool());
    EXPECT_TRUE(send(kivo, "drag 600 400").contains("error"));
    EXPECT_FALSE(send(kivo, "tapAt 512 508")["view"].toString().isEmpty());  // the start button
    EXPECT_TRUE(send(kivo, "type hello")["ok"].toBool());

    EXPECT_TRUE(send(kivo, "quit")["ok"].toBool());
    ASSERT_TRUE(kivo->waitForFinished(10000));
    EXPECT_EQ(kivo->exitCode(), 0);
}

TEST_F(KivoProgram, TourSavesOnePictureOfEachScreen)
{
    const QString folder = dir_.filePath("tour");
    QProcess* kivo = start({"--tour", folder});
    ASSERT_TRUE(kivo->waitForFinished(60000));
    EXPECT_EQ(kivo->exitCode(), 0) << kivo->readAllStandardError().toStdString();
    const QStringList written = QString::fromUtf8(kivo->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(written.size(), 2);
    bool intro = false;
    bool home = false;
    for (const QString& path : written) {
        EXPECT_EQ(QImage(path).size(), QSize(1024, 768)) << path.toStdString();
        intro = intro || path.endsWith("-intro.png");
        home = home || path.endsWith("-home.png");
    }
    EXPECT_TRUE(intro && home);
}

TEST_F(KivoProgram, SecondProcessHandsItsLinkToTheRunningKiosk)
{
    QProcess* kiosk = start({"--drive"});
    EXPECT_EQ(send(kiosk, "dump")["screen"].toString(), "KivoIntroViewController");
    QProcess* second = start({"--open-url", "kivo://product?code=NOSUCHCODE"});
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(send(kiosk, "wait 100")["ok"].toBool());
    EXPECT_EQ(send(kiosk, "dump")["alert"].toObject()["title"].toString(), "No Matching Fragrance");
    send(kiosk, "quit");
    kiosk->waitForFinished(10000);
}

TEST_F(KivoProgram, SetTokenNeverEchoesTheToken)
{
    QProcess* kivo = start({"--set-token"});
    kivo->write("tok-123-secret\n");
    kivo->closeWriteChannel();
    ASSERT_TRUE(kivo->waitForFinished(10000));
    EXPECT_EQ(kivo->exitCode(), 0);
    const QByteArray said = kivo->readAllStandardOutput() + kivo->readAllStandardError();
    EXPECT_FALSE(said.contains("tok-123-secret"));
    QFile defaults(dir_.filePath("documents/preferences.plist"));
    ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
    EXPECT_TRUE(defaults.readAll().contains("tok-123-secret"));
    EXPECT_EQ(defaults.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

TEST_F(KivoProgram, SetTokenOnAFullDiskFailsAndKeepsTheStoredToken)
{
    kivo::test::SmallFolder folder(dir_.filePath("documents"), 256 * 1024);
    if (!folder.isMounted()) {
        GTEST_SKIP() << folder.why().toStdString();
    }
    const auto setToken = [this](const QByteArray& token) {
        QProcess* kivo = start({"--set-token"});
        kivo->write(token + "\n");
        kivo->closeWriteChannel();
        EXPECT_TRUE(kivo->waitForFinished(10000));
        return std::make_pair(kivo->exitCode(), QString::fromUtf8(kivo->readAllStandardError()));
    };
    ASSERT_EQ(setToken("old-token").first, 0);
    QFile defaults(dir_.filePath("documents/preferences.plist"));
    ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
    const QByteArray before = defaults.readAll();
    defaults.close();

    folder.fill();
    const auto [status, said] = setToken("new-token");
    EXPECT_EQ(status, 1) << said.toStdString();
    EXPECT_FALSE(said.contains("token stored")) << said.toStdString();
    EXPECT_TRUE(said.contains("could not be written")) << said.toStdString();
    ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
    EXPECT_EQ(defaults.readAll(), before);
    EXPECT_EQ(QDir(dir_.filePath("documents")).entryList({"*.tmp-*"}, QDir::Files), QStringList());
}

}  // namespace
