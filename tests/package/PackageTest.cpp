// The Debian package as the retailer's IT gets it: its control fields and
// computed Depends, its file list and maintainer scripts, its units checked by
// systemd-analyze, its session launcher, and the installed tree unpacked into
// a scratch root, running the kiosk with its installed bundle and a
// configuration in the scratch /etc.
#include "platform/core/PropertyList.h"
#include "tests/support/DriverClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A status of -1 covers a program that did not start, ran out of time or was ended by a signal, so
// comparing with 0 or any real exit code fails for all three. In the first two cases err holds
// run()'s own message, not the program's.
struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// Blocks until the program ends. An empty env leaves the child with the environment of the test
// itself, so a caller that wants to change one variable starts from systemEnvironment() and adds
// to it. The ten seconds allowed for starting are counted apart from timeoutMs.
Outcome run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {},
        int timeoutMs = 120000)
{
    QProcess process;
    if (!env.isEmpty()) {
        process.setProcessEnvironment(env);
    }
    process.start(program, arguments);
    Outcome result;
    if (!process.waitForStarted(10000) || !process.waitForFinished(timeoutMs)) {
        // The child is killed and waited for here, so it does not go on working in a scratch
        // folder that the caller is about to delete. Whatever it had printed is dropped: out stays
        // empty.
        process.kill();
        process.waitForFinished(2000);
        result.err = QStringLiteral("%1 did not run to its end").arg(program);
        return result;
    }
    // exitCode() means something only after a normal exit. A shell that saw its own child killed
    // still exits normally, which is how the session test can receive 137 here and not -1.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// ASSERT_TRUE needs a function that returns void, and on failure it leaves only this helper: the
// calling test is marked as failed but carries on.
void writeExecutable(const QString& path, const QByteArray& script)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(script);
    // Closing flushes the script and drops the write handle before anyone runs it; Linux refuses
    // to execute a file that is still open for writing.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A file that is missing or cannot be opened reads the same as an empty one. Tests that depend on
// the difference check for the file or for some content first.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The package is unpacked once and the tree is shared by the whole suite. Tests also write into
// it: the unit check adds the host's units and the last test puts an overlay in etc/kivo, so a new
// test must not take the tree to be exactly what was shipped. The file list test reads the package
// itself and is not affected.
class PackageTest : public ::testing::Test {
protected:
    // Runs once, before the first test. Nothing is asserted here: the result is kept in unpacked_
    // and SetUp() reports it in each test. The architecture printed by dpkg takes the place of
    // ARCH in the configured file name, so on an amd64 machine ARCH becomes amd64.
    static void SetUpTestSuite()
    {
        const Outcome arch = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
        package_ = QStringLiteral(KIVO_PACKAGE_FILE).replace(QStringLiteral("ARCH"), arch.out.trimmed());
        root_ = std::make_unique<QTemporaryDir>();
        // The order matters: without a package or a scratch folder dpkg-deb is not run at all and
        // unpacked_ stays false. The first call unpacks the installed files, the second the
        // control files and maintainer scripts into DEBIAN beside them.
        if (QFileInfo::exists(package_) && root_->isValid()) {
            unpacked_ = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), package_, root_->path()}).status == 0 &&
                        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), package_, controlDir()}).status == 0;
        }
    }
    // Destroying the QTemporaryDir deletes the unpacked tree now; otherwise it would stay until
    // the program's static objects are destroyed.
    static void TearDownTestSuite() { root_.reset(); }

    // A fatal failure in SetUp() keeps the test body from running, so the tests can use the tree
    // without checking it again.
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(package_)) << package_.toStdString() << " was not built";
        ASSERT_TRUE(unpacked_) << "the package did not unpack";
    }

    // The path must not begin with a slash. QDir::filePath returns an absolute path unchanged, so
    // "/usr/bin/kivo" would name the host's file and not the unpacked one.
    static QString rootPath(const QString& relative) { return QDir(root_->path()).filePath(relative); }
    static QString controlDir() { return root_->filePath(QStringLiteral("DEBIAN")); }
    // Every call starts dpkg-deb anew. The status is not looked at, and a run that cannot start
    // gives an empty string.
    static QString field(const QString& name)
    {
        return run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), package_, name}).out.trimmed();
    }

    static QString package_;
    static std::unique_ptr<QTemporaryDir> root_;
    static bool unpacked_;
};

QString PackageTest::package_;
std::unique_ptr<QTemporaryDir> PackageTest::root_;
bool PackageTest::unpacked_ = false;

TEST_F(PackageTest, ControlFieldsAndDependsComputedFromTheLinkedLibraries)
{
    EXPECT_EQ(field("Package"), "kivo");
    EXPECT_EQ(field("Version"), KIVO_VERSION);
    EXPECT_EQ(field("Architecture"), run("dpkg", {"--print-architecture"}).out.trimmed());
    EXPECT_FALSE(field("Maintainer").isEmpty());
    EXPECT_FALSE(field("Description").isEmpty());

    const QStringList depends = field("Depends").split(QRegularExpression(",\\s*"));
    QStringList names;
    for (const QString& entry : depends) {
        // Only the name before the first space is kept: "libc6 (>= 2.34)" gives "libc6". Of
        // alternatives such as "a | b" only the first counts. The lookups below compare whole
        // names, so a longer package name with the same beginning does not satisfy them.
        names << entry.section(' ', 0, 0);
    }
    // What the programs link, as dpkg-shlibdeps found it, and what the kiosk
    // opens by name when a feature first needs it (libcurl).
    for (const char* library : {"libqt6core6", "libqt6widgets6", "libqt6svg6", "libsqlite3-0", "libplist3",
                                "libcurl4", "libsystemd0", "libc6"}) {
        EXPECT_TRUE(names.contains(library)) << library << " missing from " << field("Depends").toStdString();
    }
    // What the session runs or loads without linking it.
    for (const char* needed : {"adduser", "cage", "xwayland", "qt6-wayland"}) {
        EXPECT_TRUE(names.contains(needed)) << needed;
    }
    // Versions come from the libraries' symbol files, not guesses.
    EXPECT_TRUE(field("Depends").contains(QRegularExpression("libqt6core6 \\(>= 6\\.")));
}

TEST_F(PackageTest, FileListHoldsTheProgramsBundleUnitsAndDocumentation)
{
    const QString list = run("dpkg-deb", {"-c", package_}).out;
    QStringList paths;
    for (const QString& line : list.split('\n', Qt::SkipEmptyParts)) {
        // The listing has the columns mode, owner, size, date, time and path, so the path is field
        // 5 counted from 0, and taking everything from there on keeps spaces in a name. For a
        // symbolic link the part after " -> " is cut off. Paths keep their leading "./", and
        // folders their closing slash, as in "./etc/kivo/".
        paths << line.section(QRegularExpression("\\s+"), 5).section(" -> ", 0, 0);
    }
    for (const char* expected :
         {"./usr/bin/kivo", "./usr/bin/kivo-service", "./usr/bin/kivo-catalogue",
          "./usr/share/kivo/perfume-config.plist", "./usr/share/kivo/perfume_database.sqlite",
          "./usr/share/kivo/en.lproj/Localizable.qm", "./usr/share/kivo/fr.lproj/Localizable.qm",
          "./usr/share/applications/kivo.desktop", "./usr/lib/systemd/system/kivo.service",
          "./usr/lib/systemd/system/kivo-service.service", "./usr/libexec/kivo/kivo-session", "./etc/kivo/",
          "./usr/share/doc/kivo/deploy.md", "./usr/share/doc/kivo/configuration.md",
          "./usr/share/doc/kivo/examples/perfume-config.plist", "./usr/share/doc/kivo/copyright",
          "./usr/share/doc/kivo/changelog.gz", "./usr/share/man/man1/kivo.1.gz",
          "./usr/share/man/man1/kivo-catalogue.1.gz", "./usr/share/man/man1/kivo-service.1.gz"}) {
        EXPECT_TRUE(paths.contains(expected)) << expected;
    }
    for (const QString& path : paths) {
        EXPECT_FALSE(path.contains("_test") || path.contains("_bench") || path.contains("/build/") ||
                     path.contains("/usr/local/"))
            << path.toStdString();
    }
    // The programs are executable, the bundle and units are not.
    EXPECT_TRUE(QFileInfo(rootPath("usr/bin/kivo")).isExecutable());
    EXPECT_TRUE(QFileInfo(rootPath("usr/libexec/kivo/kivo-session")).isExecutable());
    EXPECT_FALSE(QFileInfo(rootPath("usr/lib/systemd/system/kivo.service")).isExecutable());
    // The retailer's overlay is theirs to write: the package ships none; and
    // the kiosk opens no login session, so there is no PAM service either.
    EXPECT_FALSE(paths.contains("./etc/kivo/perfume-config.plist"));
    EXPECT_FALSE(std::any_of(paths.begin(), paths.end(), [](const QString& p) { return p.startsWith("./etc/pam.d"); }));
}

TEST_F(PackageTest, ManualPagesSayWhatTheProgramsHelpSays)
{
    for (const char* program : {"kivo", "kivo-catalogue", "kivo-service"}) {
        SCOPED_TRACE(program);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The help is printed by the real program; the offscreen platform lets it start on a
        // machine without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        const Outcome help = run(rootPath(QStringLiteral("usr/bin/") + program), {"--help"}, env);
        ASSERT_EQ(help.status, 0) << help.err.toStdString();
        const Outcome page =
            run("gzip", {"-dc", rootPath(QStringLiteral("usr/share/man/man1/%1.1.gz").arg(program))});
        ASSERT_EQ(page.status, 0);
        ASSERT_TRUE(page.out.startsWith(".\\\" DO NOT MODIFY THIS FILE!") || page.out.contains(".TH "));
        // Every option the program names in its help is in its page (roff
        // writes "-" as "\-" and marks fonts with "\fB", "\fR", ...).
        const QRegularExpression option("(--[a-z][a-z-]+)");
        // A name is matched as lower-case letters and hyphens, so the match ends at "=", a space
        // or a digit. An option named several times in the help is simply checked several times.
        QStringList options;
        for (auto it = option.globalMatch(help.out); it.hasNext();) {
            options << it.next().captured(1);
        }
        // Without this, a help text with no options would let the loop below pass without checking
        // anything.
        ASSERT_FALSE(options.isEmpty());
        QString text = page.out;
        // For example "\fB\-\-help\fR" first loses its font marks and becomes "\-\-help", then
        // "--help", which is the form found in the help text.
        text.remove(QRegularExpression(R"(\\f[BIRP])")).replace(R"(\-)", "-");
        for (const QString& name : options) {
            // The comparison goes one way: an option that stands only in the manual page is not
            // reported.
            EXPECT_TRUE(text.contains(name)) << name.toStdString();
        }
    }
}

TEST_F(PackageTest, ConfigurationReferenceDocumentsEveryKeyOfTheBundledSettings)
{
    const auto bundled = kivo::PropertyList::readFile(rootPath("usr/share/kivo/perfume-config.plist"));
    // The type is checked because toMap() on a value of another kind gives an empty map.
    ASSERT_TRUE(bundled && bundled->typeId() == QMetaType::QVariantMap);
    const QString reference = readText(rootPath("usr/share/doc/kivo/configuration.md"));
    ASSERT_FALSE(reference.isEmpty());
    // These are the keys of the top level; keys inside a nested dictionary are not looked up in
    // the reference.
    const QStringList keys = bundled->toMap().keys();
    ASSERT_FALSE(keys.isEmpty());
    for (const QString& key : keys) {
        // A row of the key table starts with the key in backticks.
        EXPECT_TRUE(reference.contains("| `" + key + "` |")) << key.toStdString() << " is not in configuration.md";
    }
}

TEST_F(PackageTest, MaintainerScriptsMakeTheUserAndItsStateFolderAndStartNothing)
{
    for (const char* script : {"postinst", "prerm", "postrm"}) {
        const QString path = QDir(controlDir()).filePath(script);
        ASSERT_TRUE(QFileInfo(path).isExecutable()) << script;
        // With -n the shell parses the script and runs none of it, so this is harmless on the
        // host.
        EXPECT_EQ(run("sh", {"-n", path}).status, 0) << script << " does not parse";
        const QString text = readText(path);
        // Only a verb directly after the command counts, so a call that stops a unit through
        // deb-systemd-invoke passes.
        EXPECT_FALSE(text.contains(QRegularExpression("systemctl\\s+(enable|start|restart)|deb-systemd-invoke\\s+start")))
            << script << " starts or enables a unit";
    }
    // Stopping on removal goes through Debian's helper, which honours the
    // administrator's policy; prerm calls no systemctl.
    EXPECT_FALSE(readText(QDir(controlDir()).filePath("prerm")).contains("systemctl"));

    // postinst on a fresh box, with the system's tools replaced by recorders.
    QTemporaryDir stubs;
    ASSERT_TRUE(stubs.isValid());
    const QString calls = stubs.filePath("calls");
    const QByteArray record = "#!/bin/sh\necho \"$(basename \"$0\") $*\" >> '" + calls.toUtf8() + "'\n";
    writeExecutable(stubs.filePath("bin/adduser"), record);
    writeExecutable(stubs.filePath("bin/install"), record);
    writeExecutable(stubs.filePath("bin/systemctl"), record);
    writeExecutable(stubs.filePath("bin/deb-systemd-invoke"), record);
    // Neither unit was enabled before: was-enabled answers no.
    writeExecutable(stubs.filePath("bin/deb-systemd-helper"),
                    record + "case \"$*\" in *was-enabled*) exit 1 ;; esac\nexit 0\n");
    // No kivo user yet; the video group exists, the render group does not.
    writeExecutable(stubs.filePath("bin/getent"),
                    record + "[ \"$1 $2\" = \"group video\" ] && exit 0\nexit 2\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", stubs.filePath("bin") + ":/usr/bin:/bin");
    // dpkg passes the version configured before as a second argument; leaving it out makes this a
    // first installation. The upgrade further down passes "1.0.0".
    const Outcome postinst = run("sh", {QDir(controlDir()).filePath("postinst"), "configure"}, env);
    EXPECT_EQ(postinst.status, 0) << postinst.err.toStdString();

    const QStringList lines = readText(calls).split('\n', Qt::SkipEmptyParts);
    // True if any recorded call matches. The order of the calls is not checked, only that they
    // were made.
    const auto has = [&lines](const QRegularExpression& pattern) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return pattern.match(l).hasMatch(); });
    };
    EXPECT_TRUE(has(QRegularExpression("^adduser .*--system .*--group .*--home /var/lib/kivo .*kivo$")))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(has(QRegularExpression("^adduser .*kivo video$")));
    EXPECT_FALSE(has(QRegularExpression("^adduser .*kivo render$")));
    // install is a recorder as well, so no folder is made and the test needs neither root nor a
    // kivo user to exist.
    EXPECT_TRUE(has(QRegularExpression("^install -d -o kivo -g kivo -m 0750 /var/lib/kivo$")));
    EXPECT_TRUE(has(QRegularExpression("^install -d -o kivo -g kivo -m 0700 /var/lib/kivo/documents$")));
    EXPECT_FALSE(has(QRegularExpression("^systemctl .*(enable|start)")));
    // Each unit's enablement is recorded (so purge can remove it), none made.
    for (const char* unit : {"kivo.service", "kivo-service.service"}) {
        EXPECT_TRUE(has(QRegularExpression(QStringLiteral("^deb-systemd-helper update-state %1$").arg(unit))));
        EXPECT_FALSE(has(QRegularExpression(QStringLiteral("^deb-systemd-helper enable %1$").arg(unit))));
    }

    // Removed, the units are stopped and masked; purged, their enablement is
    // forgotten and the state is deleted.
    QFile::remove(calls);
    // The record was deleted just before, so what is read back at the end comes only from prerm
    // and the two postrm runs, in the order dpkg would call them.
    EXPECT_EQ(run("sh", {QDir(controlDir()).filePath("prerm"), "remove"}, env).status, 0);
    // The purge's deletions are shown instead of done.
    QString postrm = readText(QDir(controlDir()).filePath("postrm"));
    // Applied to a copy, before it is ever run: each "rm -rf " becomes a printed line. Running the
    // packaged script directly with "purge" would delete the host's own state folder if the user
    // may do so.
    postrm.replace("rm -rf ", "echo rm -rf ");
    writeExecutable(stubs.filePath("postrm"), postrm.toUtf8());
    EXPECT_EQ(run("sh", {stubs.filePath("postrm"), "remove"}, env).status, 0);
    const Outcome purge = run("sh", {stubs.filePath("postrm"), "purge"}, env);
    EXPECT_EQ(purge.status, 0);
    // The closing space ends the path there, so "/var/lib/kivo/" or a longer name does not match.
    // As echo puts single spaces between its words, another argument has to follow.
    EXPECT_TRUE(purge.out.contains("rm -rf /var/lib/kivo "));
    const QString removal = readText(calls);
    EXPECT_TRUE(removal.contains("deb-systemd-helper mask kivo.service kivo-service.service")) << removal.toStdString();
    EXPECT_TRUE(removal.contains("deb-systemd-helper purge kivo.service kivo-service.service"));
    EXPECT_TRUE(removal.contains("deb-systemd-helper unmask kivo.service kivo-service.service"));

    // Configured again (an upgrade), the existing user is kept.
    QFile::remove(calls);
    writeExecutable(stubs.filePath("bin/getent"), record + "exit 0\n");
    EXPECT_EQ(run("sh", {QDir(controlDir()).filePath("postinst"), "configure", "1.0.0"}, env).status, 0);
    EXPECT_FALSE(readText(calls).contains("--system"));
}

TEST_F(PackageTest, BothUnitsPassSystemdAnalyzeVerify)
{
    // The scratch root holds the package and, for the units that ours name
    // (targets, logind, gettys), the host's own.
    QDir units(rootPath("usr/lib/systemd/system"));
    for (const QString& name : QDir(QStringLiteral("/usr/lib/systemd/system")).entryList(QDir::Files)) {
        // The package's own units are kept where the host has a unit of the same name, so an
        // installed kivo on the build machine cannot take the place of the one under test.
        if (!units.exists(name)) {
            QFile::copy(QStringLiteral("/usr/lib/systemd/system/") + name, units.filePath(name));
        }
    }
    for (const char* unit : {"kivo.service", "kivo-service.service"}) {
        // With --root the unit names are resolved in the scratch tree, which is why the host's
        // units had to be copied in first.
        const Outcome verify = run("systemd-analyze", {"verify", "--root=" + root_->path(), unit});
        EXPECT_EQ(verify.status, 0) << unit << ": " << verify.err.toStdString();
        // Warnings (an unknown key, a bad value) leave the status at 0.
        EXPECT_TRUE(verify.err.trimmed().isEmpty() && verify.out.trimmed().isEmpty())
            << unit << ": " << (verify.err + verify.out).toStdString();
    }
}

TEST_F(PackageTest, SessionLauncherEndsWithTheKiosksOwnStatus)
{
    // The installed launcher, with cage and the kiosk replaced: the stand-in
    // compositor runs its application and ends with 0 whatever it did, as
    // cage does; the stand-in kiosk records how it was started.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString record = work.filePath("kiosk-started");
    writeExecutable(work.filePath("cage"),
                    "#!/bin/sh\necho \"$*\" > '" + work.filePath("cage-args").toUtf8() +
                        "'\nwhile [ \"$1\" != -- ]; do shift; done; shift\n"
                        "[ -n \"$COMPOSITOR_FAILS\" ] && exit 0\n\"$@\"\nexit 0\n");
    writeExecutable(work.filePath("kivo"), "#!/bin/sh\necho \"$* WATCHDOG_PID=${WATCHDOG_PID:-} QPA=$QT_QPA_PLATFORM\" > '" +
                                               record.toUtf8() +
                                               "'\ncase \"$KIOSK_ENDS\" in killed) kill -9 $$ ;; *) exit $KIOSK_ENDS ;; esac\n");
    QString launcher = readText(rootPath("usr/libexec/kivo/kivo-session"));
    // Both paths, with the space after them, must be found, or the replacement below would change
    // nothing and the launcher would start the host's own cage or kiosk.
    ASSERT_TRUE(launcher.contains("/usr/bin/cage ") && launcher.contains("/usr/bin/kivo "));
    launcher.replace("/usr/bin/cage ", work.filePath("cage") + ' ').replace("/usr/bin/kivo ", work.filePath("kivo") + ' ');
    writeExecutable(work.filePath("kivo-session"), launcher.toUtf8());
    QDir().mkpath(work.filePath("run"));

    // kioskEnds is an exit status or the word "killed"; rotate is the value of KIVO_ROTATE;
    // cageArgs is what the arguments given to cage must begin with, up to the "--" before the
    // kiosk's command.
    struct Case {
        const char* name;
        const char* kioskEnds;
        bool compositorFails;
        const char* rotate;
        int status;
        const char* cageArgs;
    };
    const Case cases[] = {
        {"clean exit from staff mode", "0", false, "0", 0, "-d --"},
        {"Database Updated", "1", false, "0", 1, "-d --"},
        {"restart from staff mode", "75", false, "1", 75, "-d -r --"},
        {"killed", "killed", false, "3", 137, "-d -r -r -r --"},
        {"compositor ends first", "0", true, "0", 1, "-d --"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(record);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("RUNTIME_DIRECTORY", work.filePath("run"));
        // systemd gives a service these two variables, the interval in microseconds, so 30 seconds
        // here. The kiosk must see WATCHDOG_PID empty: systemd's library compares it with the
        // caller's own process id, and the launcher's id would not be the kiosk's.
        env.insert("WATCHDOG_PID", "4242");
        env.insert("WATCHDOG_USEC", "30000000");
        env.insert("KIOSK_ENDS", c.kioskEnds);
        env.insert("KIVO_ROTATE", c.rotate);
        env.insert("KIVO_OPTIONS", "--size 1280x800");
        if (c.compositorFails) {
            env.insert("COMPOSITOR_FAILS", "1");
        }
        const Outcome session = run("sh", {work.filePath("kivo-session")}, env, 20000);
        EXPECT_EQ(session.status, c.status) << session.err.toStdString();
        EXPECT_TRUE(readText(work.filePath("cage-args")).startsWith(c.cageArgs))
            << readText(work.filePath("cage-args")).toStdString();
        if (!c.compositorFails) {
            // The whole line is compared: --kiosk comes first, then the words of KIVO_OPTIONS. The
            // check is left out when the compositor fails, since no kiosk ran to write the record.
            EXPECT_EQ(readText(record).trimmed(), "--kiosk --size 1280x800 WATCHDOG_PID= QPA=wayland");
        }
        // Holds in every case, including the killed kiosk and the early end of cage: no status may
        // be left in the runtime folder when the session is over.
        EXPECT_FALSE(QFileInfo::exists(work.filePath("run/kiosk-status")));
    }

    // The launcher's own errors: at error priority ("<3>", which the journal
    // reads) when standard error is the journal's stream, plain otherwise.
    for (const bool journal : {true, false}) {
        SCOPED_TRACE(journal ? "to the journal" : "to a terminal or file");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("RUNTIME_DIRECTORY", work.filePath("run"));
        env.insert("KIOSK_ENDS", "0");
        env.insert("KIVO_ROTATE", "9");
        // The test itself may be running under systemd with this variable set, which would blur
        // the plain case.
        env.remove("JOURNAL_STREAM");
        // systemd sets JOURNAL_STREAM to the device and inode number of the stream, joined by a
        // colon. The inner shell works out that pair for its own standard error, so the launcher
        // finds a match although no journal is involved.
        const QString stream = journal ? "JOURNAL_STREAM=$(stat -L -c %d:%i /proc/self/fd/2) " : "";
        // The argument after the command text becomes $0, here the launcher's path, and exec keeps
        // the same standard error, so the numbers still fit when the launcher compares them.
        const Outcome session = run("sh", {"-c", stream + "exec sh \"$0\"", work.filePath("kivo-session")}, env, 20000);
        // A bad rotation is only reported: the session goes on and ends with the kiosk's 0. The
        // comparison below is exact, so nothing else may be written to standard error.
        EXPECT_EQ(session.status, 0);
        const QString expected = "kivo-session: KIVO_ROTATE must be 0, 1, 2 or 3; the display is not rotated\n";
        EXPECT_EQ(session.err, journal ? "<3>" + expected : expected);
    }
}

TEST_F(PackageTest, InstalledTreeRunsWithItsBundleAndTheConfigurationInEtc)
{
    const QString etc = rootPath("etc/kivo");
    QFile overlay(QDir(etc).filePath("perfume-config.plist"));
    ASSERT_TRUE(overlay.open(QIODevice::WriteOnly));
    overlay.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>retailer</key><string>Parfumerie Lys</string>"
                  "<key>image_location</key><string>http://127.0.0.1:9/</string>"
                  "<key>service_url</key><string>http://127.0.0.1:9</string></dict></plist>\n");
    // Closed before the kiosk starts, because text still in the buffer would not be in the file it
    // reads.
    overlay.close();

    QTemporaryDir documents;
    ASSERT_TRUE(documents.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A bundle folder set in the developer's environment would otherwise reach the program, and
    // the test is about the installed one.
    env.remove("KIVO_BUNDLE_DIR");
    env.insert("KIVO_CONFIG_DIR", etc);
    // Both runs below share this data folder, so the driven kiosk starts with whatever the tour
    // left there, and the catalogue check at the end is met by either run.
    env.insert("KIVO_DATA_DIR", documents.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");

    const QString tour = documents.filePath("tour");
    const Outcome touring = run(rootPath("usr/bin/kivo"), {"--tour", tour}, env);
    ASSERT_EQ(touring.status, 0) << touring.err.toStdString();
    const QStringList pictures = QDir(tour).entryList({"*.png"}, QDir::Files);
    EXPECT_GE(pictures.size(), 2);
    EXPECT_TRUE(std::any_of(pictures.begin(), pictures.end(), [](const QString& p) { return p.endsWith("-intro.png"); }));

    // The intro as the installed kiosk shows it: the retailer from /etc, the
    // texts and language buttons from the installed bundle.
    QProcess kiosk;
    kiosk.setProcessEnvironment(env);
    kiosk.setStandardErrorFile(documents.filePath("kivo.log"));
    kiosk.start(rootPath("usr/bin/kivo"), {"--drive"});
    ASSERT_TRUE(kiosk.waitForStarted(5000));
    const QJsonObject dump = kivo::test::sendCommand(&kiosk, "dump", 30000);
    EXPECT_TRUE(kivo::test::viewNamed(dump, "titleLabel")["text"].toString().contains("PARFUMERIE LYS"))
        << kivo::test::viewNamed(dump, "titleLabel")["text"].toString().toStdString();
    // A text without a translation shows as its key, so a label equal to "intro.get_started" means
    // the texts were not loaded from the bundle.
    const QString start = kivo::test::viewNamed(dump, "goButton")["text"].toString();
    EXPECT_FALSE(start.isEmpty() || start == "intro.get_started") << start.toStdString();
    EXPECT_EQ(kivo::test::viewNamed(dump, "language_102")["image"].toString(), "intro_fr_button");
    kivo::test::sendCommand(&kiosk, "quit");
    EXPECT_TRUE(kiosk.waitForFinished(10000));
    // The bundled catalogue was installed from the share folder.
    EXPECT_TRUE(QFileInfo::exists(documents.filePath("perfume_database.sqlite")));
}

}  // namespace
