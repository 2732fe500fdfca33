/*
 * Runs a private PostgreSQL server as a child process for as long as its object lives. The
 * constructor finds the installed programs and calls start(), which creates the cluster once,
 * launches the server and polls until it accepts connections. Only then is port_ set, and
 * isRunning() and createDatabase() go by it; otherwise failure_ says why. createDatabase() hands
 * out connection strings that stay good across stop() and startAgain(), since the port and the
 * data folder are kept.
 */
#include "tests/service/PostgresServer.h"

#include "tests/support/SystemUser.h"
#include "tests/sync/SyncTestSupport.h"

#include <libpq-fe.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QVersionNumber>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace kivo::test {

namespace {

// The newest installed server's programs: /usr/lib/postgresql/<version>/bin
// on Debian.
QString serverBinaries()
{
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString bin = root.filePath(entry + QStringLiteral("/bin"));
        // Compared as numbers: as text, "9.6" would sort above "16". A folder whose name does not
        // start with a number gives a null version, which is not greater than the initial one, so
        // it is passed over.
        const QVersionNumber version = QVersionNumber::fromString(entry);
        // Both programs are needed, so a version with only part of its files does not hide an
        // older complete one.
        if (QFileInfo(bin + QStringLiteral("/postgres")).isExecutable() &&
            QFileInfo(bin + QStringLiteral("/initdb")).isExecutable() && version > bestVersion) {
            best = bin;
            bestVersion = version;
        }
    }
    return best;
}

// The user is the superuser that initdb creates in start(). The values are not quoted, so a
// database name must have no spaces or quotes.
QString connectionFor(int port, const QString& database)
{
    return QStringLiteral("host=127.0.0.1 port=%1 user=kivo dbname=%2 connect_timeout=5").arg(port).arg(database);
}

}  // namespace

PostgresServer::PostgresServer()
{
    const QString binaries = serverBinaries();
    binaries_ = binaries;
    if (binaries.isEmpty()) {
        failure_ = QStringLiteral("PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/postgres); "
                                  "scripts/install-deps installs it");
        return;
    }
    if (!scratch_.isValid()) {
        failure_ = QStringLiteral("no scratch folder for the PostgreSQL cluster");
        return;
    }
    // A port taken between the probe and the server's bind is tried again.
    for (int attempt = 0; attempt < 3 && !isRunning(); ++attempt) {
        // True from start() means either a running server, which ends the loop through
        // isRunning(), or a lost port, which earns another attempt. False is final, and failure_
        // holds the reason.
        if (!start(binaries)) {
            break;
        }
    }
}

PostgresServer::~PostgresServer()
{
    // Runs before the members are destroyed, so the server has ended when scratch_ removes the
    // folder it works in.
    stop();
}

// True when the server ended by itself or was not running, false when it had to be killed. port_
// keeps its value, because startAgain() reads it.
bool PostgresServer::stop()
{
    if (server_.state() == QProcess::NotRunning) {
        return true;
    }
    // A fast shutdown: sessions are ended, nothing is kept.
    ::kill(static_cast<pid_t>(server_.processId()), SIGINT);
    if (!server_.waitForFinished(10000)) {
        server_.kill();
        server_.waitForFinished(5000);
        return false;
    }
    return true;
}

// Clears port_ first, so isRunning() is false until the new server answers. An object whose server
// never came up has no port and gives false at once. The data folder is already set up, so the
// databases are still there.
bool PostgresServer::startAgain()
{
    const int port = port_;
    port_ = -1;
    return port > 0 && start(binaries_, port);
}

QStringList PostgresServer::rows(const QString& connection, const QString& sql)
{
    QStringList out;
    // libpq returns a connection object even when connecting fails, so PQfinish below is needed on
    // both paths.
    PGconn* session = PQconnectdb(connection.toUtf8().constData());
    if (PQstatus(session) == CONNECTION_OK) {
        PGresult* result = PQexec(session, sql.toUtf8().constData());
        // Statements that return no rows have another status and leave the list empty. For several
        // statements in one string, PQexec gives the result of the last.
        if (PQresultStatus(result) == PGRES_TUPLES_OK) {
            for (int row = 0; row < PQntuples(result); ++row) {
                QStringList values;
                for (int column = 0; column < PQnfields(result); ++column) {
                    values << QString::fromUtf8(PQgetvalue(result, row, column));
                }
                out << values.join(QLatin1Char('|'));
            }
        }
        PQclear(result);
    }
    PQfinish(session);
    return out;
}

// Returns true when the server is up or when its port was lost to another program, false when
// trying again would not help. Only the first case sets port_.
bool PostgresServer::start(const QString& binaries, int fixedPort)
{
    const QString data = scratch_.filePath(QStringLiteral("data"));
    const QString sockets = scratch_.filePath(QStringLiteral("sockets"));
    QStringList asUser;
    if (::geteuid() == 0) {
        // The server's own user must reach its folder: the scratch folder is
        // opened for passing through, the cluster folders are given to it.
        const std::optional<SystemUser> nobody = systemUser("nobody");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (!nobody || setpriv.isEmpty()) {
            failure_ = QStringLiteral("running as root, and there is no user \"nobody\" or no setpriv to run "
                                      "PostgreSQL without root");
            return false;
        }
        ::chmod(QFile::encodeName(scratch_.path()).constData(), 0711);
        for (const QString& folder : {data, sockets}) {
            QDir().mkpath(folder);
            if (::chown(QFile::encodeName(folder).constData(), nobody->uid, nobody->gid) != 0) {
                failure_ = QStringLiteral("cannot give %1 to the user nobody").arg(folder);
                return false;
            }
        }
        ::chmod(QFile::encodeName(data).constData(), 0700);
        // setpriv changes the user and then replaces itself with the program, so the process id
        // that stop() signals is the server's own. The "--" keeps the server's options from being
        // read as setpriv's.
        asUser = {setpriv,
                  QStringLiteral("--reuid=%1").arg(nobody->uid),
                  QStringLiteral("--regid=%1").arg(nobody->gid),
                  QStringLiteral("--clear-groups"),
                  QStringLiteral("--")};
    } else {
        // Only the socket folder is made here, as initdb creates the data folder itself.
        QDir().mkpath(sockets);
    }
    auto command = [&](const QString& program, const QStringList& arguments) {
        // The first element is the program to run: setpriv as root, with the real program among
        // its arguments, or else the PostgreSQL program itself.
        QStringList all = asUser + QStringList{QDir(binaries).filePath(program)} + arguments;
        const QString first = all.takeFirst();
        return std::make_pair(first, all);
    };

    // initdb writes PG_VERSION into a cluster, so a second attempt or a restart finds it and keeps
    // the existing data.
    if (!QFileInfo::exists(data + QStringLiteral("/PG_VERSION"))) {
        QProcess initdb;
        initdb.setProcessChannelMode(QProcess::MergedChannels);
        initdb.setWorkingDirectory(scratch_.path());
        const auto [program, arguments] =
            command(QStringLiteral("initdb"),
                    {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("kivo"), QStringLiteral("-A"),
                     QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                     QStringLiteral("--locale=C"), QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")});
        initdb.start(program, arguments);
        if (!initdb.waitForFinished(60000) || initdb.exitStatus() != QProcess::NormalExit || initdb.exitCode() != 0) {
            initdb.kill();
            failure_ = QStringLiteral("initdb failed: %1").arg(QString::fromUtf8(initdb.readAll()).trimmed());
            return false;
        }
    }

    // A restart has to reuse its port, or the connection strings already handed out would lead
    // nowhere.
    const int port = fixedPort > 0 ? fixedPort : closedPort();
    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.setWorkingDirectory(scratch_.path());
    const auto [program, arguments] = command(
        QStringLiteral("postgres"),
        {QStringLiteral("-D"), data, QStringLiteral("-p"), QString::number(port), QStringLiteral("-k"), sockets,
         QStringLiteral("-c"), QStringLiteral("listen_addresses=127.0.0.1"), QStringLiteral("-c"),
         QStringLiteral("fsync=off"), QStringLiteral("-c"), QStringLiteral("full_page_writes=off"),
         QStringLiteral("-c"), QStringLiteral("max_connections=200")});
    server_.start(program, arguments);
    if (!server_.waitForStarted(10000)) {
        failure_ = QStringLiteral("cannot run %1").arg(program);
        return false;
    }
    // The "postgres" database is created by initdb, so it is there before any test database.
    const QByteArray probe = connectionFor(port, QStringLiteral("postgres")).toUtf8();
    QElapsedTimer timer;
    timer.start();
    // A started process does not yet accept connections, hence the polling. The loop also ends as
    // soon as the server exits, so a taken port does not cost the full 20 seconds.
    while (timer.elapsed() < 20000 && server_.state() == QProcess::Running) {
        if (PQping(probe.constData()) == PQPING_OK) {
            port_ = port;
            return true;
        }
        QThread::msleep(50);
    }
    server_.kill();
    // The process must be gone before the next attempt, because a QProcess that is still running
    // cannot be started again.
    server_.waitForFinished(5000);
    failure_ = QStringLiteral("the PostgreSQL server did not start: %1")
                   .arg(QString::fromUtf8(server_.readAll()).trimmed().right(2000));
    // A port lost to another program is worth another try; anything else is not.
    return failure_.contains(QLatin1String("Address already in use"));
}

// The name goes into the SQL without quotes, and PostgreSQL folds such names to lower case, while
// the connection string keeps it as given. It must therefore be a plain lower-case identifier. Any
// failure gives an empty string.
QString PostgresServer::createDatabase(const QString& name)
{
    if (!isRunning()) {
        return {};
    }
    PGconn* connection = PQconnectdb(connectionFor(port_, QStringLiteral("postgres")).toUtf8().constData());
    bool ok = PQstatus(connection) == CONNECTION_OK;
    if (ok) {
        PGresult* result = PQexec(connection, QStringLiteral("create database %1").arg(name).toUtf8().constData());
        ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    PQfinish(connection);
    return ok ? connectionFor(port_, name) : QString();
}

}  // namespace kivo::test
