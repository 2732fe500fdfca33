// The kivo program's ways out, started as separate processes: the restart
// prompt under the driver, repeated runs against a live service, and what
// happens without a display.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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
        env.insert("KIVO_CONFIG_DIR", configDir());
        return env;
    }

    // The folder of this test's configuration overlay (none until written).
    QString configDir() const { return dir_.filePath("etc"); }
    // Writes the overlay: `entries` inside its dictionary.
    void writeOverlay(const QString& entries)
    {
        QDir().mkpath(configDir());
        QFile overlay(QDir(configDir()).filePath("perfume-config.plist"));
        ASSERT_TRUE(overlay.open(QIODevice::WriteOnly));
        overlay.write(("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries +
                       "</dict></plist>\n")
                          .toUtf8());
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

    // kivo-service on a free port serving `catalogue`, and an overlay that
    // points the kiosk at it.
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

        // The built bundle with the shop defaults, and an overlay of this
        // shop's own that points the kiosk at the service.
        bundle_ = QStringLiteral(KIVO_RESOURCES);
        writeOverlay(QStringLiteral("<key>retailer</key><string>Parfumerie Test</string>"
                                    "<key>service_url</key><string>%1</string>"
                                    "<key>image_location</key><string>%1/</string>")
                         .arg(url));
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

// The title of the alert the driven kiosk shows, once one shows within ten
// seconds; empty when none does.
QString alertTitle(QProcess& kivo)
{
    QString alert;
    for (int i = 0; i < 100 && alert.isEmpty(); ++i) {
        answer(kivo, "wait 100");
        alert = answer(kivo, "dump")["alert"].toObject()["title"].toString();
    }
    return alert;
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
    ASSERT_EQ(alertTitle(kivo), "Database Updated");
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
        // A handful of lines for each screen the tour walks in its four
        // languages, not one per picture (the catalogue has thousands).
        EXPECT_LT(said.count('\n'), 100) << said.toStdString();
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

// `kivo --status` tells a script what the kiosk last saw: nothing installed
// yet, then a live service and image server, then a service gone away.
TEST_F(ProgramExit, StatusSaysHowTheServiceAndTheImageServerAnsweredAtTheLastTry)
{
    const QString documents = dir_.filePath("documents");
    startService(QDir(QStringLiteral(KIVO_RESOURCES)).filePath("perfume_database.sqlite"), documents);
    auto status = [&](int expectedExit) {
        QByteArray said;
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(KIVO_PROGRAM), {"--status", "--data-dir", documents, "--bundle", bundle_});
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), expectedExit) << process.readAllStandardError().toStdString();
        said = process.readAllStandardOutput();
        EXPECT_EQ(said.count('\n'), 1) << said.toStdString();
        return QJsonDocument::fromJson(said).object();
    };
    // Waits until the kiosk has noted both peers' answers, at most twenty seconds.
    auto driveUntilNoted = [&](const QStringList& peers) {
        QFile::remove(QDir(documents).filePath("last-contact.json"));
        QProcess kivo;
        kivo.setProcessEnvironment(environment());
        kivo.start(QStringLiteral(KIVO_PROGRAM), {"--drive", "--data-dir", documents, "--bundle", bundle_});
        ASSERT_TRUE(kivo.waitForStarted(5000));
        ASSERT_TRUE(answer(kivo, "tap goButton")["ok"].toBool());
        bool noted = false;
        for (int i = 0; i < 200 && !noted; ++i) {
            answer(kivo, "wait 100");
            QFile file(QDir(documents).filePath("last-contact.json"));
            const QJsonObject seen = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                                                    : QJsonObject();
            noted = std::all_of(peers.begin(), peers.end(), [&](const QString& p) { return seen.contains(p); });
        }
        EXPECT_TRUE(noted);
        answer(kivo, "quit");
        EXPECT_TRUE(kivo.waitForFinished(10000));
    };

    QJsonObject before = status(1);
    EXPECT_FALSE(before["version"].toString().isEmpty());
    EXPECT_TRUE(before["catalogue"].isNull());
    EXPECT_FALSE(before["healthy"].toBool());
    EXPECT_TRUE(before["problems"].toArray().contains(QJsonValue("no catalogue is installed")));

    // A fresh catalogue names pictures the kiosk lacks: its pass fetches them.
    driveUntilNoted({"catalogue_service", "image_server"});
    const QJsonObject healthy = status(0);
    EXPECT_TRUE(healthy["healthy"].toBool()) << QJsonDocument(healthy).toJson().toStdString();
    EXPECT_GT(healthy["catalogue"]["stocked_fragrances"].toInt(), 100);
    EXPECT_FALSE(healthy["catalogue"]["date"].toString().isEmpty());
    EXPECT_EQ(healthy["catalogue_service"]["status"].toInt(), 200);
    EXPECT_TRUE(healthy["image_server"]["ok"].toBool());
    EXPECT_TRUE(healthy["waiting_day_files"].isDouble());
    EXPECT_TRUE(healthy["missing_pictures"].isDouble());
    EXPECT_EQ(healthy["configuration"]["overlay"].toString(), "read");

    service_.terminate();
    ASSERT_TRUE(service_.waitForFinished(5000));
    driveUntilNoted({"catalogue_service"});
    const QJsonObject gone = status(1);
    EXPECT_FALSE(gone["catalogue_service"]["answered"].toBool());
    EXPECT_FALSE(gone["catalogue_service"]["error"].toString().isEmpty());
    EXPECT_TRUE(gone["problems"].toArray().contains(QJsonValue("the catalogue service did not answer at the last try")));
}

// Staff mode through the driver, against a live service: no PIN, the PIN,
// the panel's figures and each of its actions, all in the kiosk's log and
// none of it giving the PIN or the token away.
class StaffProgram : public ProgramExit {
protected:
    // A driven kiosk whose log goes to a file (nothing reads it meanwhile).
    void startKiosk(QProcess& kivo, const QString& documents, const QString& log)
    {
        kivo.setProcessEnvironment(environment());
        kivo.setStandardErrorFile(log, QIODevice::Append);
        kivo.start(QStringLiteral(KIVO_PROGRAM), {"--drive", "--data-dir", documents, "--bundle", bundle_});
        ASSERT_TRUE(kivo.waitForStarted(5000));
    }
    static bool shows(QProcess& kivo, const QString& name)
    {
        for (const QJsonValue view : answer(kivo, "dump")["views"].toArray()) {
            if (view.toObject()["name"].toString() == name) {
                return true;
            }
        }
        return false;
    }
    static QString textOf(QProcess& kivo, const QString& name)
    {
        for (const QJsonValue view : answer(kivo, "dump")["views"].toArray()) {
            if (view.toObject()["name"].toString() == name) {
                return view.toObject()["text"].toString();
            }
        }
        return {};
    }
    // Waits up to ten seconds for the figure to satisfy `done`.
    static QString waitForText(QProcess& kivo, const QString& name, const std::function<bool(const QString&)>& done)
    {
        QString text;
        for (int i = 0; i < 100; ++i) {
            text = textOf(kivo, name);
            if (done(text)) {
                break;
            }
            answer(kivo, "wait 100");
        }
        return text;
    }
    static void enterPin(QProcess& kivo, const QByteArray& pin)
    {
        for (const char digit : pin) {
            EXPECT_TRUE(answer(kivo, QByteArray("tap pinKey_") + digit)["ok"].toBool());
        }
        EXPECT_TRUE(answer(kivo, "tap pinEnter")["ok"].toBool());
    }
    // Opens the panel: the long press and the PIN.
    static void openPanel(QProcess& kivo)
    {
        ASSERT_TRUE(answer(kivo, "hold broughtToYouLabel 3300")["ok"].toBool());
        ASSERT_TRUE(shows(kivo, "staffPinPad"));
        enterPin(kivo, "4711");
        ASSERT_TRUE(shows(kivo, "staffPanel"));
    }
    static int endsWith(QProcess& kivo)
    {
        EXPECT_TRUE(kivo.waitForFinished(10000));
        return kivo.exitStatus() == QProcess::NormalExit ? kivo.exitCode() : -1;
    }
};

TEST_F(StaffProgram, StaffReachTheirPanelWithThePinAndEachActionIsLogged)
{
    const QString documents = dir_.filePath("documents");
    const QString log = dir_.filePath("kivo.log");
    startService(newerCatalogue(), documents);
    {
        // No PIN set: the gesture does nothing.
        QProcess kivo;
        startKiosk(kivo, documents, log);
        EXPECT_TRUE(answer(kivo, "hold broughtToYouLabel 3300")["ok"].toBool());
        EXPECT_FALSE(shows(kivo, "staffPinPad"));
        answer(kivo, "quit");
        EXPECT_EQ(endsWith(kivo), 0);
    }

    QByteArray said;
    ASSERT_EQ(run(KIVO_PROGRAM, {"--data-dir", documents, "--set-staff-pin"}, "4711\n", &said), 0);
    EXPECT_FALSE(said.contains("4711"));
    EXPECT_NE(run(KIVO_PROGRAM, {"--data-dir", documents, "--set-staff-pin"}, "47\n", &said), 0);

    {
        QProcess kivo;
        startKiosk(kivo, documents, log);
        ASSERT_TRUE(answer(kivo, "hold broughtToYouLabel 3300")["ok"].toBool());
        ASSERT_TRUE(shows(kivo, "staffPinPad"));
        enterPin(kivo, "1234");
        EXPECT_EQ(textOf(kivo, "pinMessage"), "Wrong PIN: 4 tries left");
        EXPECT_FALSE(shows(kivo, "staffPanel"));
        EXPECT_TRUE(answer(kivo, "tap pinCancel")["ok"].toBool());
        EXPECT_FALSE(shows(kivo, "staffPinPad"));
        // A finished day waiting for upload, written after the launch's own
        // upload has run.
        QFile day(QDir(documents).filePath("2020_2_2.log"));
        ASSERT_TRUE(day.open(QIODevice::WriteOnly));
        day.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><dict>"
                  "<key>EntityID</key><integer>7</integer><key>ActionType</key><integer>1</integer>"
                  "<key>CreatedOn</key><string>2020-02-02 10:00:00.000+0000</string></dict></array></plist>\n");
        day.close();
        openPanel(kivo);

        EXPECT_FALSE(textOf(kivo, "staffVersion").isEmpty());
        EXPECT_TRUE(textOf(kivo, "staffCatalogue").contains("fragrances"));
        EXPECT_TRUE(textOf(kivo, "staffCatalogue").contains("stocked fragrances"));
        EXPECT_EQ(waitForText(kivo, "staffCatalogueService", [](const QString& t) { return t.startsWith("answers"); }),
                  "answers");
        // The image server is asked for a picture, which it has.
        EXPECT_EQ(waitForText(kivo, "staffImageServer", [](const QString& t) { return t.startsWith("answers"); }),
                  "answers: pictures load");
        EXPECT_EQ(textOf(kivo, "staffDayFiles"), "1");

        EXPECT_TRUE(answer(kivo, "tap staffUploadDays")["ok"].toBool());
        EXPECT_TRUE(waitForText(kivo, "staffLastUpload", [](const QString& t) { return t.contains("accepted"); })
                        .startsWith("2020_2_2.log: accepted"));
        // The figures follow the finished upload within a second.
        EXPECT_EQ(waitForText(kivo, "staffDayFiles", [](const QString& t) { return t == "0"; }), "0");
        EXPECT_FALSE(QFile::exists(day.fileName()));

        EXPECT_TRUE(answer(kivo, "tap staffClose")["ok"].toBool());
        EXPECT_FALSE(shows(kivo, "staffPanel"));

        // The newer catalogue the service offers: downloaded, installed, and
        // the restart prompt whose OK ends the kiosk with status 1.
        openPanel(kivo);
        EXPECT_TRUE(answer(kivo, "tap staffCheckCatalogue")["ok"].toBool());
        ASSERT_EQ(alertTitle(kivo), "Database Updated");
        kivo.write("tap text:OK\n");
        EXPECT_EQ(endsWith(kivo), 1);
        // OK at once leaves nothing behind: no download, no half-made copy.
        const QStringList left = QDir(documents).entryList({"newDatabase.sqlite*", "*.tmp-*", "*-wal", "*-shm"},
                                                           QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
    }
    {
        QProcess kivo;
        startKiosk(kivo, documents, log);
        openPanel(kivo);
        kivo.write("tap staffRestart\n");
        EXPECT_EQ(endsWith(kivo), 75);  // a failure: the service manager starts it again
    }
    {
        QProcess kivo;
        startKiosk(kivo, documents, log);
        openPanel(kivo);
        kivo.write("tap staffLeave\n");
        EXPECT_EQ(endsWith(kivo), 0);  // clean: it stays stopped
    }

    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    const QByteArray lines = logFile.readAll();
    for (const char* line : {"staff: PIN pad opened", "staff: wrong PIN (1 of 5)", "staff: PIN pad cancelled",
                             "staff: PIN accepted", "staff: staff panel opened", "staff: upload finished days now",
                             "staff: staff panel closed", "staff: check for a newer catalogue now",
                             "staff: a newer catalogue is being downloaded", "staff: restart the kiosk",
                             "staff: leave kiosk mode"}) {
        EXPECT_TRUE(lines.contains(line)) << line;
    }
    EXPECT_FALSE(lines.contains("4711"));
    EXPECT_FALSE(lines.contains("program-test-token"));
}

}  // namespace
