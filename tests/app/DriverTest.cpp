// The kivo program end to end on the offscreen platform: the remote driver's
// commands and answers, the tour, and --set-token / --open-url from a second
// process.
#include "tests/support/DriverClient.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A service manager's notify socket: a datagram socket that records every
// notice with the time it arrived.
class NotifySocket {
public:
    struct Notice {
        Clock::time_point at;
        QByteArray text;
    };

    explicit NotifySocket(const QString& path) : path_(path)
    {
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = path.toLocal8Bit();
        if (fd_ < 0 || name.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) {
            return;
        }
        std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            return;
        }
        bound_ = true;
        reader_ = std::thread([this] {
            while (!stop_) {
                pollfd ready{fd_, POLLIN, 0};
                if (poll(&ready, 1, 50) <= 0) {
                    continue;
                }
                char buffer[4096];
                const ssize_t size = recv(fd_, buffer, sizeof(buffer), 0);
                if (size > 0) {
                    std::lock_guard lock(mutex_);
                    notices_.push_back({Clock::now(), QByteArray(buffer, static_cast<qsizetype>(size))});
                }
            }
        });
    }
    ~NotifySocket()
    {
        stop_ = true;
        if (reader_.joinable()) {
            reader_.join();
        }
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    bool bound() const { return bound_; }
    std::vector<Notice> notices() const
    {
        std::lock_guard lock(mutex_);
        return notices_;
    }
    // The arrival times of the watchdog pings.
    std::vector<Clock::time_point> pings() const
    {
        std::vector<Clock::time_point> times;
        for (const Notice& notice : notices()) {
            if (notice.text.split('\n').contains("WATCHDOG=1")) {
                times.push_back(notice.at);
            }
        }
        return times;
    }
    // Waits up to `limit` for a notice that holds `line`.
    bool waitFor(const QByteArray& line, std::chrono::milliseconds limit) const
    {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            for (const Notice& notice : notices()) {
                if (notice.text.split('\n').contains(line)) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    QString path_;
    int fd_ = -1;
    bool bound_ = false;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<Notice> notices_;
    std::thread reader_;
};

class KivoProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Starts the program; its log goes to `logFile` when one is given.
    QProcess* start(const QStringList& arguments, const QList<std::pair<QString, QString>>& extraEnvironment = {},
                    const QString& logFile = {})
    {
        auto* process = new QProcess;
        if (!logFile.isEmpty()) {
            process->setStandardErrorFile(logFile);
        }
        processes_.emplace_back(process);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("KIVO_DATA_DIR", dir_.filePath("documents"));
        for (const auto& [name, value] : extraEnvironment) {
            env.insert(name, value);
        }
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(KIVO_PROGRAM), arguments);
        EXPECT_TRUE(process->waitForStarted(5000));
        return process;
    }

    QJsonObject send(QProcess* process, const QString& command) { return kivo::test::sendCommand(process, command); }
    static QJsonObject viewNamed(const QJsonObject& dump, const QString& name)
    {
        return kivo::test::viewNamed(dump, name);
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

TEST_F(KivoProgram, DriverListsItsCommandsAndAddressesCellsByIndexPath)
{
    QProcess* kivo = start({"--drive"});
    QStringList names;
    for (const QJsonValue command : send(kivo, "help")["commands"].toArray()) {
        EXPECT_FALSE(command["usage"].toString().isEmpty());
        names.append(command["name"].toString());
    }
    for (const char* expected : {"tap", "tapAt", "doubleTap", "type", "key", "drag", "wait", "dump", "screenshot",
                                 "open-url", "background", "foreground", "help", "quit"}) {
        EXPECT_TRUE(names.contains(QString::fromLatin1(expected))) << expected;
    }

    EXPECT_TRUE(send(kivo, "tap language_101")["ok"].toBool());
    EXPECT_TRUE(send(kivo, "tap goButton")["ok"].toBool());
    EXPECT_TRUE(send(kivo, "tap exploreButton")["ok"].toBool());
    EXPECT_TRUE(send(kivo, "wait 500")["ok"].toBool());
    const QJsonObject dump = send(kivo, "dump");
    ASSERT_EQ(dump["screen"].toString(), "KivoWheelViewController");
    // Every visible cell says where it stands and what kind it is; a pooled
    // cell out of sight is not listed.
    QList<std::pair<int, int>> paths;
    QString tileKind;
    for (const QJsonValue view : dump["views"].toArray()) {
        if (view.toObject().contains("section")) {
            paths.append({view["section"].toInt(), view["item"].toInt()});
            EXPECT_FALSE(view["reuseIdentifier"].toString().isEmpty());
            if (view["item"].toInt() == 1) {
                tileKind = view["reuseIdentifier"].toString();
            }
        }
    }
    ASSERT_GE(paths.size(), 2);
    EXPECT_EQ(std::set(paths.begin(), paths.end()).size(), size_t(paths.size())) << "two cells claim one path";
    EXPECT_TRUE(paths.contains(std::pair(0, 1)));
    EXPECT_EQ(tileKind, "fragrance_cell");

    EXPECT_TRUE(send(kivo, "tap cell:0:999").contains("error"));
    EXPECT_TRUE(send(kivo, "tap cell:noSuchGrid:0:1").contains("error"));
    EXPECT_TRUE(send(kivo, "tap cell:0:1")["ok"].toBool());
    EXPECT_TRUE(send(kivo, "wait 500")["ok"].toBool());
    EXPECT_EQ(send(kivo, "dump")["screen"].toString(), "KivoFragranceDetailsViewController");

    EXPECT_TRUE(send(kivo, "quit")["ok"].toBool());
    ASSERT_TRUE(kivo->waitForFinished(10000));
}

// Taps, drags and typing behave as a finger and a keyboard would: a tap that
// closes the popover it lands on answers with the view it hit, a drag takes
// the time it was given, typed text reaches the focused field.
TEST_F(KivoProgram, DriverTapsDragsAndTypesAsAFingerAndAKeyboardWould)
{
    QProcess* kivo = start({"--drive"});
    for (const char* step : {"tap language_101", "tap goButton", "tap exploreButton", "wait 300", "tap cell:0:1",
                             "wait 300", "tap shareButtonItem"}) {
        ASSERT_TRUE(send(kivo, step)["ok"].toBool()) << step;
    }
    ASSERT_FALSE(viewNamed(send(kivo, "dump"), "popoverOverlay").isEmpty());
    // Outside the panel: the layer the tap lands on closes with the popover.
    const QJsonObject tapped = send(kivo, "tapAt 100 700");
    EXPECT_EQ(tapped["view"].toString(), "popoverOverlay");
    const QJsonObject after = send(kivo, "dump");
    EXPECT_EQ(after["screen"].toString(), "KivoFragranceDetailsViewController");
    EXPECT_TRUE(viewNamed(after, "popoverOverlay").isEmpty());

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(send(kivo, "drag 500 600 500 300 400")["ok"].toBool());
    EXPECT_GE(clock.elapsed(), 400) << "the drag's moves are spread over its time";

    for (const char* step : {"tap homeButton", "wait 300", "tap matchButton", "wait 300", "type iris"}) {
        ASSERT_TRUE(send(kivo, step)["ok"].toBool()) << step;
    }
    EXPECT_EQ(viewNamed(send(kivo, "dump"), "searchTextField")["text"].toString(), "iris");

    EXPECT_TRUE(send(kivo, "quit")["ok"].toBool());
    ASSERT_TRUE(kivo->waitForFinished(10000));
    EXPECT_EQ(kivo->exitCode(), 0);
}

// A real X server without a window manager: nothing activates the kiosk's
// window, and typed text still reaches the field that took the focus.
TEST_F(KivoProgram, TypedTextReachesTheFocusedFieldOnAnXServerWithoutAWindowManager)
{
    QProcess xvfb;
    // The server picks a free display and writes its number on standard
    // output; it listens on its local socket only.
    xvfb.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    if (!xvfb.waitForStarted(5000)) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    QByteArray display;
    while (!display.contains('\n') && xvfb.waitForReadyRead(10000)) {
        display += xvfb.readAllStandardOutput();
    }
    ASSERT_TRUE(display.contains('\n')) << "Xvfb named no display";
    QProcess* kivo = start({"--drive"}, {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":" + QString::fromLatin1(display.trimmed())}});
    for (const char* step : {"tap language_101", "tap goButton", "wait 300", "tap matchButton", "wait 300",
                             "type iris"}) {
        ASSERT_TRUE(send(kivo, step)["ok"].toBool()) << step;
    }
    EXPECT_EQ(viewNamed(send(kivo, "dump"), "searchTextField")["text"].toString(), "iris");
    EXPECT_TRUE(send(kivo, "quit")["ok"].toBool());
    EXPECT_TRUE(kivo->waitForFinished(10000));
    xvfb.terminate();
    xvfb.waitForFinished(5000);
}

TEST_F(KivoProgram, TellsTheServiceManagerItIsReadyAndPingsFromItsEventLoop)
{
    NotifySocket socket(dir_.filePath("notify"));
    ASSERT_TRUE(socket.bound());
    // A 400 ms watchdog: a ping every 200 ms.
    // Nothing reads the log while the test waits on the socket: it goes to a
    // file, so a full pipe cannot stall the kiosk.
    QProcess* kivo = start({"--drive"}, {{"NOTIFY_SOCKET", dir_.filePath("notify")}, {"WATCHDOG_USEC", "400000"}},
                           dir_.filePath("kivo.log"));
    ASSERT_TRUE(socket.waitFor("READY=1", std::chrono::seconds(20)));
    const auto ready = socket.notices().front();
    EXPECT_TRUE(ready.text.split('\n').contains("READY=1")) << "the first notice is " << ready.text.toStdString();
    ASSERT_TRUE(socket.waitFor("WATCHDOG=1", std::chrono::seconds(5)));
    EXPECT_TRUE(send(kivo, "wait 1000")["ok"].toBool());
    EXPECT_GE(socket.pings().size(), 3u);

    // A blocked event loop sends nothing until it runs again.
    const auto stallStart = Clock::now();
    EXPECT_TRUE(send(kivo, "stall 2000")["ok"].toBool());
    const auto stallEnd = Clock::now();
    const size_t before = socket.pings().size();
    for (const auto at : socket.pings()) {
        // A ping sent just before the stall may arrive a moment into it.
        EXPECT_FALSE(at > stallStart + std::chrono::milliseconds(300) && at < stallEnd - std::chrono::milliseconds(100))
            << "a ping arrived "
            << std::chrono::duration_cast<std::chrono::milliseconds>(at - stallStart).count()
            << " ms into the stall";
    }
    EXPECT_TRUE(send(kivo, "wait 1000")["ok"].toBool());
    EXPECT_GT(socket.pings().size(), before);

    EXPECT_TRUE(send(kivo, "quit")["ok"].toBool());
    ASSERT_TRUE(kivo->waitForFinished(10000));
    EXPECT_TRUE(socket.waitFor("STOPPING=1", std::chrono::seconds(2)));
}

TEST_F(KivoProgram, TourSavesOnePictureOfEachScreen)
{
    const QString folder = dir_.filePath("tour");
    QProcess* kivo = start({"--tour", folder});
    // The tour walks every screen in four languages.
    ASSERT_TRUE(kivo->waitForFinished(240000));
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

TEST_F(KivoProgram, SetSmtpPasswordNeverEchoesThePassword)
{
    QProcess* kivo = start({"--set-smtp-password"});
    kivo->write("mail-pw-secret\n");
    kivo->closeWriteChannel();
    ASSERT_TRUE(kivo->waitForFinished(10000));
    EXPECT_EQ(kivo->exitCode(), 0);
    const QByteArray said = kivo->readAllStandardOutput() + kivo->readAllStandardError();
    EXPECT_FALSE(said.contains("mail-pw-secret"));
    EXPECT_TRUE(said.contains("SMTP password stored"));
    QFile secret(dir_.filePath("documents/smtp-password"));
    ASSERT_TRUE(secret.open(QIODevice::ReadOnly));
    EXPECT_EQ(secret.readAll(), "mail-pw-secret");
    EXPECT_EQ(secret.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

}  // namespace
