// The kivo program's ways out, started as separate processes: the restart
// prompt under the driver, repeated runs against a live service, and what
// happens without a display.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ProgramExit : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    void TearDown() override
    {
        if (service_.state() != QProcess::NotRunning) {
            service_.terminate();
            service_.waitForFinished(5000);
        }
    }

    // The environment of a kiosk on the offscreen platform, or with no
    // display at all.
    QProcessEnvironment environment(bool display = true) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        if (display) {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        }
        return env;
    }

    int run(const QString& program, const QStringList& arguments, const QByteArray& input = {},
            QByteArray* output = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForStarted(5000));
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        if (output != nullptr) {
            *output = process.readAllStandardOutput() + process.readAllStandardError();
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // kivo-service on a free port serving `catalogue`, and a bundle that
    // points the kiosk at it (the built bundle, with its own configuration).
    // The kiosk's documents folder gets the service's token.
    void startService(const QString& catalogue, const QString& documents)
    {
        const QString tokens = dir_.filePath("tokens.txt");
        QFile tokenFile(tokens);
        ASSERT_TRUE(tokenFile.open(QIODevice::WriteOnly));
        tokenFile.write("program-test-token\n");
        tokenFile.close();
        tokenFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        service_.start(QStringLiteral(KIVO_SERVICE_PROGRAM),
                       {"--port", "0", "--catalogue", catalogue, "--token-file", tokens, "--store",
                        dir_.filePath("uploads.sqlite")});
        ASSERT_TRUE(service_.waitForStarted(5000));
        QByteArray line;
        QElapsedTimer timer;
        timer.start();
        while (!line.contains('\n') && timer.elapsed() < 10000) {
            service_.waitForReadyRead(100);
            line += service_.readAllStandardOutput();
        }
        const qsizetype at = line.indexOf("http://");
        ASSERT_GE(at, 0) << line.toStdString();
        const QString url = QString::fromUtf8(line.mid(at).trimmed());

        bundle_ = dir_.filePath("bundle");
        QDir().mkpath(bundle_);
        const QDir built(QStringLiteral(KIVO_RESOURCES));
        for (const QString& name : built.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (name != "perfume-config.plist") {
                ASSERT_TRUE(QFile::link(built.filePath(name), QDir(bundle_).filePath(name)));
            }
        }
        QFile config(built.filePath("perfume-config.plist"));
        ASSERT_TRUE(config.open(QIODevice::ReadOnly));
        QByteArray text = config.readAll();
        ASSERT_TRUE(text.contains("http://127.0.0.1:8080"));
        text.replace("http://127.0.0.1:8080", url.toUtf8());
        QFile ours(QDir(bundle_).filePath("perfume-config.plist"));
        ASSERT_TRUE(ours.open(QIODevice::WriteOnly));
        ours.write(text);
        ours.close();
        ASSERT_EQ(run(KIVO_PROGRAM, {"--data-dir", documents, "--set-token"}, "program-test-token\n"), 0);
    }

    QString newerCatalogue()
    {
        const QString path = dir_.filePath("newer.sqlite");
        EXPECT_EQ(run(KIVO_CATALOGUE_PROGRAM, {"sample", "--seed", "39", path}), 0);
        return path;
    }

    QTemporaryDir dir_;
    QProcess service_;
    QString bundle_;
};

QJsonObject answer(QProcess& process, const QByteArray& command)
{
    process.write(command + "\n");
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(10000)) {
            return {};
        }
    }
    return QJsonDocument::fromJson(process.readLine()).object();
}

TEST_F(ProgramExit, OkOnTheRestartPromptEndsTheDrivenKioskAtOnceWithStatusOne)
{
    const QString documents = dir_.filePath("documents");
    startService(newerCatalogue(), documents);
    QProcess kivo;
    kivo.setProcessEnvironment(environment());
    kivo.start(QStringLiteral(KIVO_PROGRAM), {"--drive", "--data-dir", documents, "--bundle", bundle_});
    ASSERT_TRUE(kivo.waitForStarted(5000));
    ASSERT_TRUE(answer(kivo, "tap goButton")["ok"].toBool());
    // The home screen asks the service, downloads and installs the newer
    // catalogue, and asks for a restart.
    QString alert;
    for (int i = 0; i < 100 && alert.isEmpty(); ++i) {
        answer(kivo, "wait 100");
        alert = answer(kivo, "dump")["alert"].toObject()["title"].toString();
    }
    ASSERT_EQ(alert, "Database Updated");
    kivo.write("tap text:OK\n");
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(kivo.waitForFinished(5000));
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(kivo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kivo.exitCode(), 1);
}

TEST_F(ProgramExit, ToursWithAFreshDocumentsFolderAgainstALiveServiceEndCleanly)
{
    startService(newerCatalogue(), dir_.filePath("token-only"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QString documents = dir_.filePath(QStringLiteral("documents-%1").arg(i));
        ASSERT_EQ(run(KIVO_PROGRAM, {"--data-dir", documents, "--set-token"}, "program-test-token\n"), 0);
        QByteArray said;
        EXPECT_EQ(run(KIVO_PROGRAM, {"--data-dir", documents, "--bundle", bundle_, "--tour", dir_.filePath("tour")},
                      {}, &said),
                  0)
            << said.toStdString();
        // A handful of lines, not one per picture.
        EXPECT_LT(said.count('\n'), 40) << said.toStdString();
    }
}

TEST_F(ProgramExit, WithoutADisplayTheDriverDrawsOffScreenAndTheKioskSaysWhatItNeeds)
{
    QProcess drive;
    drive.setProcessEnvironment(environment(false));
    drive.start(QStringLiteral(KIVO_PROGRAM), {"--drive", "--data-dir", dir_.filePath("documents")});
    ASSERT_TRUE(drive.waitForStarted(5000));
    EXPECT_EQ(answer(drive, "dump")["screen"].toString(), "KivoIntroViewController");
    EXPECT_TRUE(answer(drive, "quit")["ok"].toBool());
    ASSERT_TRUE(drive.waitForFinished(10000));
    EXPECT_EQ(drive.exitCode(), 0);

    QProcess kiosk;
    kiosk.setProcessEnvironment(environment(false));
    kiosk.start(QStringLiteral(KIVO_PROGRAM), {"--data-dir", dir_.filePath("documents")});
    ASSERT_TRUE(kiosk.waitForFinished(10000));
    EXPECT_EQ(kiosk.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(kiosk.exitCode(), 1);
    const QString said = QString::fromUtf8(kiosk.readAllStandardError()).trimmed();
    EXPECT_EQ(said.count('\n'), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("needs a display")) << said.toStdString();
    EXPECT_TRUE(said.contains("--tour")) << said.toStdString();
}

}  // namespace
