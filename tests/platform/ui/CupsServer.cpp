/*
 * Runs a private CUPS scheduler for tests that print. The constructor calls start() up to three
 * times; each call picks a free port, writes the configuration into the scratch folder, launches
 * cupsd and waits until it accepts a connection. Only then is `port_` set, which is what
 * isRunning() reads and address() is built from, so queues and tools may be used only after that.
 * Queues print to files in the output folder, and waitUntilIdle() tells when the jobs are through.
 * The destructor points libcups back at its default server and stops the process.
 */
#include "tests/platform/ui/CupsServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cups/cups.h>

#include <csignal>

#include <sys/stat.h>

namespace kivo::test {

namespace {

// Given to lpadmin's -m, so it is a driver name that the scheduler looks up among its own, not a
// path on disk.
constexpr const char* kGenericPdfDriver = "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// True only when the whole text was taken. Opening for writing empties an existing file, so a
// later attempt replaces the configuration of the one before.
bool writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Port 0 lets the system choose. The probe closes on return, which frees the port for cupsd but
// also lets another process take it first. Gives -1 when listening fails, which start() turns into
// a failure.
int freeLoopbackPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : -1;
}

}  // namespace

CupsServer::CupsServer()
{
    // Only /usr/sbin is searched, the folder start() launches cupsd from; it is often not on an
    // ordinary user's PATH.
    if (QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin")}).isEmpty()) {
        failure_ = QStringLiteral("CUPS is not installed (no cupsd); scripts/install-deps installs it");
        return;
    }
    if (!scratch_.isValid()) {
        failure_ = QStringLiteral("no scratch folder for the CUPS scheduler");
        return;
    }
    // A port taken between the probe and the scheduler's bind is tried again.
    for (int attempt = 0; attempt < 3 && !isRunning(); ++attempt) {
        // start() returns false only for failures that another port would not cure. True means
        // either that the scheduler runs, which ends the loop through isRunning(), or that a new
        // port is worth a try.
        if (!start()) {
            break;
        }
    }
}

CupsServer::~CupsServer()
{
    cupsSetServer(nullptr);
    // Done in the destructor's body, while the scratch folder the scheduler writes to still
    // exists. It gets 10 s to end by itself before it is killed.
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(10000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }
}

QString CupsServer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

QString CupsServer::outputFolder() const
{
    return scratch_.filePath(QStringLiteral("out"));
}

bool CupsServer::start()
{
    const QDir root(scratch_.path());
    // mkpath() also succeeds for a folder that is already there, so a second attempt can use the
    // same tree.
    for (const char* folder : {"conf", "spool", "cache", "state", "log", "tmp", "out"}) {
        root.mkpath(QString::fromLatin1(folder));
    }
    // The scheduler's filters run as the user lp: they pass through the
    // scratch folder and write the output folder.
    ::chmod(QFile::encodeName(root.path()).constData(), 0755);
    ::chmod(QFile::encodeName(outputFolder()).constData(), 0777);
    ::chmod(QFile::encodeName(root.filePath("tmp")).constData(), 01777);
    const int port = freeLoopbackPort();
    const QByteArray conf = QStringLiteral("Listen 127.0.0.1:%1\n"
                                           "LogLevel warn\n"
                                           "WebInterface No\n"
                                           "Browsing Off\n"
                                           "DefaultAuthType None\n"
                                           "<Location />\n  Order allow,deny\n  Allow 127.0.0.1\n</Location>\n"
                                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                           "</Policy>\n")
                                .arg(port)
                                .toUtf8();
    // "FileDevice Yes" is what lets addQueue() use a file: device. The other entries keep the
    // scheduler's folders and logs inside the scratch folder; %6, the log folder, is filled in
    // three times from one argument.
    const QByteArray files = QStringLiteral("FileDevice Yes\nServerRoot %1\nRequestRoot %2\nCacheDir %3\n"
                                            "StateDir %4\nTempDir %5\nErrorLog %6/error_log\n"
                                            "AccessLog %6/access_log\nPageLog %6/page_log\n")
                                 .arg(root.filePath("conf"), root.filePath("spool"), root.filePath("cache"),
                                      root.filePath("state"), root.filePath("tmp"), root.filePath("log"))
                                 .toUtf8();
    // The port is tested first, so nothing is written when none was found.
    if (port <= 0 || !writeFile(root.filePath("conf/cupsd.conf"), conf) ||
        !writeFile(root.filePath("conf/cups-files.conf"), files)) {
        failure_ = QStringLiteral("cannot write the scheduler's configuration");
        return false;
    }
    // Errors and normal output share one channel, so the readAll() below picks up whatever the
    // scheduler said.
    server_.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground. Otherwise it would detach, and `server_` could neither
    // watch nor stop it.
    server_.start(QStringLiteral("/usr/sbin/cupsd"), {QStringLiteral("-f"), QStringLiteral("-c"),
                                                      root.filePath("conf/cupsd.conf"), QStringLiteral("-s"),
                                                      root.filePath("conf/cups-files.conf")});
    if (!server_.waitForStarted(10000)) {
        failure_ = QStringLiteral("cupsd did not start");
        return false;
    }
    // Ready once it answers on its port (bounded: 20 s).
    QElapsedTimer waited;
    waited.start();
    // Also ends early when cupsd exits, for example because its port was taken, instead of waiting
    // out the 20 s.
    while (waited.elapsed() < 20000 && server_.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (probe.waitForConnected(500)) {
            // Set before the next line, because address() reads it.
            port_ = port;
            cupsSetServer(address().toUtf8().constData());
            return true;
        }
        QThread::msleep(100);
    }
    failure_ = QStringLiteral("cupsd did not answer on port %1: %2").arg(port).arg(QString::fromUtf8(server_.readAll()));
    // The same QProcess is started again by the next attempt, so it has to have ended first.
    // `port_` is still -1 here, which keeps the constructor's loop going.
    server_.kill();
    server_.waitForFinished(5000);
    return true;  // try another port
}

bool CupsServer::run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // cupsSetServer() acts only within this process, so the tool learns the address from its
    // environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), address());
    process.setProcessEnvironment(environment);
    process.start(tool, arguments);
    // waitForFinished() is false both for a tool that could not be started and for one still
    // running after 30 s. The exit code counts only after a normal exit, hence the order of the
    // checks.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        failure_ = QStringLiteral("%1 %2 failed: %3")
                       .arg(tool, arguments.join(u' '), QString::fromUtf8(process.readAll()).trimmed());
        process.kill();
        return false;
    }
    return true;
}

bool CupsServer::addQueue(const QString& name)
{
    // For a queue named "receipts" the device is a file receipts.pdf in the output folder. -E has
    // to come after -p: there it enables the queue and lets it accept jobs, while before it would
    // ask for encryption.
    return run(QStringLiteral("lpadmin"),
               {QStringLiteral("-h"), address(), QStringLiteral("-p"), name, QStringLiteral("-v"),
                QStringLiteral("file://") + QDir(outputFolder()).filePath(name + QStringLiteral(".pdf")),
                QStringLiteral("-m"), QString::fromLatin1(kGenericPdfDriver), QStringLiteral("-E")});
}

bool CupsServer::waitUntilIdle(const QString& queue) const
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        cups_job_t* jobs = nullptr;
        // The 0 asks for the jobs of all users. An error comes back as -1, so it is not mistaken
        // for an idle queue and the loop asks again.
        const int active = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ACTIVE);
        cupsFreeJobs(active, jobs);
        if (active == 0) {
            return true;
        }
        if (waited.elapsed() > 60000) {
            return false;
        }
        QThread::msleep(100);
    }
}

}  // namespace kivo::test
