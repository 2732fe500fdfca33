// The shell's pieces that need no screen: the program's options, product-code
// links, token provisioning, the link hand-over between two kiosk processes,
// the analytics file and the locale's date style.
#include "platform/core/DateStyle.h"
#include "shell/KioskOptions.h"
#include "shell/LaunchHooks.h"
#include "shell/LinkChannel.h"
#include "shell/ProductLink.h"
#include "provision/SmtpPasswordProvisioning.h"
#include "provision/TokenProvisioning.h"
#include "platform/core/AnalyticsTracker.h"
#include "platform/core/Configuration.h"
#include "platform/core/MatomoAnalyticsTracker.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Documents.h"
#include "platform/core/SmtpSender.h"
#include "platform/core/UserDefaults.h"
#include "store/DeviceManager.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>
#include <future>
#include <stdexcept>
#include <thread>

namespace kivo {
namespace {

// `mode` is compared only for accepted arguments, so its value in a refused case has no meaning.
struct OptionsCase {
    const char* name;
    QStringList arguments;
    bool accepted;
    KioskOptions::Mode mode;
};

// The table covers what is accepted or refused, above all that two modes together, a mode without
// its folder and an unusable size are errors. The block after it checks that the values of several
// options given together all arrive.
TEST(KioskOptionsTest, ParsesTheProgramsOptions)
{
    const OptionsCase cases[] = {
        {"none", {}, true, KioskOptions::Mode::Run},
        {"set_token", {"--set-token"}, true, KioskOptions::Mode::SetToken},
        {"set_smtp_password", {"--set-smtp-password"}, true, KioskOptions::Mode::SetSmtpPassword},
        {"token_and_password", {"--set-token", "--set-smtp-password"}, false, KioskOptions::Mode::Run},
        {"tour", {"--tour", "out"}, true, KioskOptions::Mode::Tour},
        {"drive", {"--drive", "--size", "800x600"}, true, KioskOptions::Mode::Drive},
        {"tour_needs_dir", {"--tour"}, false, KioskOptions::Mode::Run},
        {"two_modes", {"--drive", "--set-token"}, false, KioskOptions::Mode::Run},
        {"bad_size", {"--size", "800"}, false, KioskOptions::Mode::Run},
        {"tiny_size", {"--size", "10x10"}, false, KioskOptions::Mode::Run},
        {"unknown", {"--frobnicate"}, false, KioskOptions::Mode::Run},
        {"help", {"--help"}, true, KioskOptions::Mode::Help},
    };
    for (const OptionsCase& c : cases) {
        // Fresh for each case, so that a mode or message left by the one before cannot pass for a
        // result.
        KioskOptions options;
        QString error;
        // The program's name comes first, as in a real argument list, and must not be taken for an
        // option.
        const bool accepted = KioskOptions::parse(QStringList{"kivo"} + c.arguments, options, error);
        EXPECT_EQ(accepted, c.accepted) << c.name;
        // The message has to be there exactly when the arguments are refused, so a refusal is
        // never silent and a success leaves no stray text.
        EXPECT_EQ(error.isEmpty(), c.accepted) << c.name;
        if (accepted) {
            EXPECT_EQ(options.mode, c.mode) << c.name;
        }
    }

    KioskOptions options;
    QString error;
    ASSERT_TRUE(KioskOptions::parse({"kivo", "--data-dir", "d", "--bundle", "b", "--kiosk", "--size", "1280x800",
                                     "--open-url", "kivo://p?code=1"},
                                    options, error));
    EXPECT_EQ(options.dataDir, "d");
    EXPECT_EQ(options.bundleDir, "b");
    EXPECT_TRUE(options.fullScreen);
    EXPECT_EQ(options.size, QSize(1280, 800));
    EXPECT_EQ(options.openUrl, "kivo://p?code=1");
}

// The query is cut at each "=" and the second piece is the code, whatever the first one is called:
// "a=b=c" gives "b". Decoding comes after the cut, so the "%3D" in "A%3DB" does not split the code
// and comes out as "A=B".
TEST(ProductLinkTest, TheCodeIsTheSecondPieceOfTheQuery)
{
    struct Case {
        const char* name;
        const char* link;
        // A QString and not a plain literal, because a null string (no second piece) and an empty
        // one ("code=") are different results.
        QString code;
    } const cases[] = {
        {"code", "kivo://product?code=12345", QStringLiteral("12345")},
        {"name_ignored", "kivo://product?a=b=c", QStringLiteral("b")},
        {"no_equals", "kivo://product?12345", QString()},
        {"no_query", "kivo://product", QString()},
        {"empty_code", "kivo://product?code=", QStringLiteral("")},
        {"encoded", "kivo://product?code=AB%2012", QStringLiteral("AB 12")},
        {"encoded_equals_stays", "kivo://product?code=A%3DB", QStringLiteral("A=B")},
    };
    for (const Case& c : cases) {
        const QString code = ProductLink::productCode(QUrl(QString::fromLatin1(c.link)));
        EXPECT_EQ(code, c.code) << c.name;
        // Needed beside the comparison above it, as Qt treats a null string and an empty one as
        // equal.
        EXPECT_EQ(code.isNull(), c.code.isNull()) << c.name;
    }
}

// Adds nothing to the scratch environment. It only gives these tests a suite name of their own.
class ShellScratch : public test::ScratchEnvironment {};

// The token is trimmed and only the first line counts, so "  s3cret-token-42  " is stored without
// its spaces and "second line" is ignored.
TEST_F(ShellScratch, SetTokenStoresTheFirstLineReadableOnlyByTheUser)
{
    test::LogCapture log;
    char input[] = "  s3cret-token-42  \nsecond line\n";
    // The size leaves out the literal's closing zero byte, which would otherwise be read as part
    // of the input. The array has to outlive the stream that reads from it.
    std::FILE* in = fmemopen(input, sizeof(input) - 1, "r");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(TokenProvisioning::run(in), 0);
    std::fclose(in);

    EXPECT_EQ(DeviceManager::getToken(), "s3cret-token-42");
    const QString file = documentsFile("preferences.plist");
    ASSERT_TRUE(QFile::exists(file));
    // Masks out the owner's bits and expects nothing to remain, so the file may be neither read
    // nor written by the group or by others.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    for (const QString& line : log.messages()) {
        // Looks for the start of the token instead of the whole, so that a shortened token in the
        // log is caught too.
        EXPECT_FALSE(line.contains("s3cret")) << line.toStdString();
    }
}

// A line of spaces is empty once trimmed. The run has to end with status 1 and leave the stored
// token alone, so that a slip at the prompt does not cut a working kiosk off.
TEST_F(ShellScratch, SetTokenRefusesAnEmptyTokenAndKeepsTheOldOne)
{
    QString error;
    ASSERT_TRUE(TokenProvisioning::storeToken("old", error));
    char input[] = "   \n";
    std::FILE* in = fmemopen(input, sizeof(input) - 1, "r");
    EXPECT_EQ(TokenProvisioning::run(in), 1);
    std::fclose(in);
    EXPECT_EQ(DeviceManager::getToken(), "old");
}

// The two tokens live under separate keys: storing the analytics one must not touch the
// catalogue's, which run() stores when no kind is given.
TEST_F(ShellScratch, SetAnalyticsTokenStoresItBesideTheCatalogueToken)
{
    QString error;
    ASSERT_TRUE(TokenProvisioning::storeToken("catalogue", error));
    char input[] = "matomo-auth-77\n";
    std::FILE* in = fmemopen(input, sizeof(input) - 1, "r");
    EXPECT_EQ(TokenProvisioning::run(in, TokenProvisioning::Token::Analytics), 0);
    std::fclose(in);
    EXPECT_EQ(UserDefaults::standard().stringForKey(MatomoAnalyticsTracker::kTokenKey), "matomo-auth-77");
    EXPECT_EQ(DeviceManager::getToken(), "catalogue");

    KioskOptions options;
    ASSERT_TRUE(KioskOptions::parse({"kivo", "--set-analytics-token"}, options, error));
    EXPECT_EQ(options.mode, KioskOptions::Mode::SetAnalyticsToken);
    // Setting the analytics token is a mode like the others, so it cannot be combined with a
    // second one.
    EXPECT_FALSE(KioskOptions::parse({"kivo", "--set-analytics-token", "--set-token"}, options, error));
}

// Matomo needs both the address and the site. With either missing, the hook falls back to the
// tracker that writes JSON lines to a file, so there is a tracker in every case.
TEST_F(ShellScratch, TheLaunchHookTrackerFollowsTheAnalyticsKeys)
{
    const LaunchHooks hooks = defaultLaunchHooks({});
    struct Case {
        const char* name;
        QVariantMap configuration;
        bool matomo;
    };
    const Case cases[] = {
        {"nothing configured", {}, false},
        {"an address without a site", {{"analytics_url", "http://127.0.0.1:9/matomo.php"}}, false},
        {"an address and a site", {{"analytics_url", "http://127.0.0.1:9/matomo.php"}, {"analytics_site_id", 4}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PropertyList::writeFileAtomically(bundleFile("perfume-config.plist"), c.configuration));
        // The shared configuration is kept once loaded. Without this reset after the file is
        // written, load() could hand back the previous case's values.
        Configuration::resetShared();
        const std::shared_ptr<AnalyticsTracker> tracker = hooks.makeTracker("KV-1", Configuration::load());
        // The two casts together show that the tracker is one of the two kinds and not the other.
        EXPECT_EQ(dynamic_cast<MatomoAnalyticsTracker*>(tracker.get()) != nullptr, c.matomo);
        EXPECT_EQ(dynamic_cast<JsonLinesAnalyticsTracker*>(tracker.get()) != nullptr, !c.matomo);
    }
    // Drops the last case's values, so that a later test in the same process does not start with
    // them.
    Configuration::resetShared();
}

// Unlike the tokens, the password is not trimmed, since spaces can belong to it: " pass phrase 1
// \r\n" loses only its line ending. The cases build on one another, the third expecting what the
// second stored.
TEST_F(ShellScratch, SetSmtpPasswordKeepsTheLineAsTypedInAnOwnerOnlyFile)
{
    test::LogCapture log;
    struct Case {
        const char* name;
        const char* input;
        int status;
        QString stored;  // what the sender reads afterwards
    } const cases[] = {
        {"first", " pass phrase 1 \r\nsecond\n", 0, " pass phrase 1 "},
        {"replaced", "n\xc3\xa9w-secret", 0, u"néw-secret"_qs},
        {"empty_keeps_old", "\n", 1, u"néw-secret"_qs},
    };
    for (const Case& c : cases) {
        // A copy that can be written to, since fmemopen() takes a non-const buffer. Its size()
        // does not count the closing zero byte.
        QByteArray input(c.input);
        std::FILE* in = fmemopen(input.data(), static_cast<size_t>(input.size()), "r");
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(SmtpPasswordProvisioning::run(in), c.status) << c.name;
        std::fclose(in);
        // Reads the password back the way the mail sender gets it, so storing and reading are
        // checked against each other, the two UTF-8 bytes of "é" included.
        EXPECT_EQ(SmtpSettings::fromConfiguration().password, c.stored) << c.name;
        EXPECT_EQ(QFile::permissions(SmtpSettings::passwordFilePath()) &
                      (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                       QFileDevice::WriteOther),
                  QFileDevice::Permissions())
            << c.name;
    }
    // Neither the settings file nor the log holds the password.
    QFile preferences(documentsFile("preferences.plist"));
    // The settings file need not exist, as the password has a file of its own. There is nothing to
    // look through then.
    if (preferences.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(preferences.readAll().contains("secret"));
    }
    for (const QString& line : log.messages()) {
        EXPECT_FALSE(line.contains("secret") || line.contains("phrase")) << line.toStdString();
    }
}

// Runs the event loop until `done` is ready (bounded).
template <typename T>
T waitFor(std::future<T>& done)
{
    QElapsedTimer clock;
    clock.start();
    // Asks without blocking and handles events in between. The server lives in this thread, so
    // simply waiting for the future would keep it from taking the link that the other thread is
    // sending.
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done.get();
}

// Each case sets the two environment variables, checks the folder they lead to, then hands a link
// over through a real socket there. The variables belong to the whole process, so their old values
// are put back at the end.
TEST_F(ShellScratch, ASecondProcessHandsItsLinkToTheRunningKiosk)
{
    // Where the socket lives: the service manager's runtime folder, else the
    // user's, else the temporary folder (a bare name).
    QTemporaryDir runtime;
    QTemporaryDir userRuntime;
    ASSERT_TRUE(runtime.isValid() && userRuntime.isValid());
    struct Case {
        const char* name;
        // May list several folders parted by colons, of which the first is used. A folder that
        // does not exist is passed over in favour of the user's, as the third case shows.
        QByteArray runtimeDirectory;
        QByteArray xdgRuntimeDir;
        QString folder;
    };
    const Case cases[] = {
        {"no runtime folder", {}, {}, {}},
        {"the unit's runtime folder", runtime.path().toUtf8() + ":/elsewhere", userRuntime.path().toUtf8(),
         runtime.path()},
        {"the user's, the unit's missing", "/nonexistent/kivo", userRuntime.path().toUtf8(), userRuntime.path()},
    };
    // qgetenv() gives a null array for an unset variable and an empty one for a variable set to
    // nothing. The restoring lines use that to tell whether to unset it or put it back.
    const QByteArray savedRuntime = qgetenv("RUNTIME_DIRECTORY");
    const QByteArray savedXdg = qgetenv("XDG_RUNTIME_DIR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [variable, value] : {std::pair{"RUNTIME_DIRECTORY", c.runtimeDirectory},
                                              std::pair{"XDG_RUNTIME_DIR", c.xdgRuntimeDir}}) {
            value.isEmpty() ? qunsetenv(variable) : qputenv(variable, value);
        }
        EXPECT_EQ(LinkServer::runtimeFolder(), c.folder);
        const QString name = LinkServer::serverName();
        // A bare name has no folder, so it is compared as an empty string. That matches the case
        // without a runtime folder.
        EXPECT_EQ(QFileInfo(name).isAbsolute() ? QFileInfo(name).absolutePath() : QString(), c.folder);

        // No kiosk yet: the sender says so at once and the caller starts one.
        EXPECT_FALSE(LinkServer::send("kivo://p?code=1", 200));

        // Declared before the server, whose callback writes into it, so that it outlives the
        // server.
        QStringList received;
        LinkServer server([&](const QString& link) { received << link; });
        ASSERT_TRUE(server.listen());
        if (!c.folder.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(name));
        }

        // Sent from another thread, as a second process would, because this one has to run the
        // event loop for the server meanwhile.
        auto sent = std::async(std::launch::async, [] { return LinkServer::send("kivo://product?code=12345"); });
        EXPECT_TRUE(waitFor(sent));
        QElapsedTimer clock;
        clock.start();
        // A successful send does not mean that the callback has already run, so the link gets up
        // to two more seconds to arrive.
        while (received.isEmpty() && clock.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_EQ(received, QStringList{"kivo://product?code=12345"});

        // A second kiosk on the same documents folder does not take the name.
        LinkServer second([](const QString&) {});
        EXPECT_FALSE(second.listen());
    }
    savedRuntime.isNull() ? qunsetenv("RUNTIME_DIRECTORY") : qputenv("RUNTIME_DIRECTORY", savedRuntime);
    savedXdg.isNull() ? qunsetenv("XDG_RUNTIME_DIR") : qputenv("XDG_RUNTIME_DIR", savedXdg);
}

// Three kinds of hit go into the file, and each line is parsed by itself to show that it is a
// complete JSON object.
TEST_F(ShellScratch, TrackerAppendsOneJsonLinePerHit)
{
    const QString path = documentsFile(JsonLinesAnalyticsTracker::defaultFileName());
    JsonLinesAnalyticsTracker tracker("UA-1", path);
    tracker.sendScreenView("Home");
    tracker.sendEvent("search", "select", "Rose", {{"fragrance_id", 7}});
    tracker.sendException("boom", AnalyticsTracker::Severity::Fatal);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Trimming removes the last line break. Without it the split would give an empty fourth piece
    // and the count would be wrong.
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    const QJsonObject view = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(view["type"].toString(), "screenview");
    EXPECT_EQ(view["screen"].toString(), "Home");
    EXPECT_EQ(view["tid"].toString(), "UA-1");
    EXPECT_TRUE(QDateTime::fromString(view["time"].toString(), Qt::ISODateWithMs).isValid());
    const QJsonObject event = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_EQ(event["category"].toString(), "search");
    EXPECT_EQ(event["action"].toString(), "select");
    EXPECT_EQ(event["label"].toString(), "Rose");
    EXPECT_EQ(event["fields"].toObject()["fragrance_id"].toInt(), 7);
    const QJsonObject exception = QJsonDocument::fromJson(lines[2]).object();
    EXPECT_EQ(exception["description"].toString(), "boom");
    EXPECT_TRUE(exception["fatal"].toBool());
}

TEST_F(ShellScratch, AnUncaughtExceptionIsReportedBeforeTheProcessEnds)
{
    // Forked, so the child writes into this test's documents folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Worked out before the fork, so the child writes to the same path that the parent reads
    // afterwards.
    const QString path = documentsFile("crash.jsonl");
    // An exception that leaves a thread's function ends the process through std::terminate(), so
    // the report has to be written on the way down. The empty pattern accepts whatever the child
    // prints.
    EXPECT_DEATH(
        {
            AnalyticsTracker::reportUncaughtExceptions(std::make_shared<JsonLinesAnalyticsTracker>("UA-1", path));
            std::thread([] { throw std::runtime_error("kaboom in a worker"); }).join();
        },
        "");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole file is parsed as one object, so a second hit after the first would make it
    // invalid and the checks below would fail.
    const QJsonObject hit = QJsonDocument::fromJson(file.readAll().trimmed()).object();
    EXPECT_EQ(hit["type"].toString(), "exception");
    EXPECT_EQ(hit["description"].toString(), "kaboom in a worker");
    EXPECT_TRUE(hit["fatal"].toBool());
}

// Only the start of each text is compared, as what stands between date and time is left to the
// locale data.
TEST(DateStyleTest, MediumDateAndTimeOfTheLocale)
{
    const QDateTime when(QDate(2026, 12, 20), QTime(21, 35, 40), QTimeZone::utc());
    const QString english = DateStyle::mediumDateTime(when, "en_US");
    EXPECT_TRUE(english.startsWith("Dec 20, 2026")) << english.toStdString();
    // The hour is left out, since the locale may write it as 9 or as 21.
    EXPECT_TRUE(english.contains(":35:40")) << english.toStdString();
    const QString german = DateStyle::mediumDateTime(when, "de_DE");
    EXPECT_TRUE(german.startsWith("20.12.2026")) << german.toStdString();
    // An invalid time gives a null string instead of a made-up date.
    EXPECT_TRUE(DateStyle::mediumDateTime(QDateTime()).isNull());
}

}  // namespace
}  // namespace kivo
