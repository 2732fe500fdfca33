#include "store/DatabaseHelper.h"

#include "platform/core/Bundle.h"
#include "platform/core/Documents.h"
#include "platform/core/Logging.h"
#include "platform/core/NotificationCenter.h"
#include "store/DeviceManager.h"
#include "store/Notifications.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace kivo {

namespace {

const QString kDatabaseName = QStringLiteral("perfume_database.sqlite");

bool copyToFlushedFile(const QString& source, const QString& temp)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QByteArray buffer;
    for (;;) {
        buffer = in.read(1 << 20);
        if (buffer.isEmpty()) {
            break;
        }
        if (out.write(buffer) != buffer.size()) {
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError || !out.flush()) {
        return false;
    }
    if (::fsync(out.handle()) != 0) {
        return false;
    }
    out.close();
    return out.error() == QFileDevice::NoError;
}

}  // namespace

DatabaseHelper::SharedState& DatabaseHelper::state()
{
    static SharedState shared;
    return shared;
}

DatabaseHelper& DatabaseHelper::sharedInstance()
{
    Lock guard = lock();
    static DatabaseHelper instance;
    return instance;
}

std::recursive_mutex& DatabaseHelper::mutex()
{
    return state().mutex;
}

DatabaseHelper::Lock DatabaseHelper::lock()
{
    return Lock(state().mutex);
}

QString DatabaseHelper::databasePath()
{
    return Documents::filePath(kDatabaseName);
}

QString DatabaseHelper::bundleDatabasePath()
{
    return QDir(Bundle::resourcePath()).filePath(kDatabaseName);
}

void DatabaseHelper::useFixedCatalogue(const QString& path)
{
    Lock guard = lock();
    closeConnectionLocked();
    state().fixedPath = path;
}

bool DatabaseHelper::installFile(const QString& source, const QString& target)
{
    const QFileInfo targetInfo(target);
    const QString temp = targetInfo.absolutePath() + QLatin1Char('/') + targetInfo.fileName() + QStringLiteral(".installing");
    QFile::remove(temp);
    if (!copyToFlushedFile(source, temp)) {
        qCWarning(lcStore, "could not copy %s to %s", qUtf8Printable(source), qUtf8Printable(target));
        QFile::remove(temp);
        return false;
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        QFile::remove(target + QLatin1String(suffix));
    }
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        qCWarning(lcStore, "could not install %s: %s", qUtf8Printable(target), std::strerror(errno));
        QFile::remove(temp);
        return false;
    }
    return true;
}

void DatabaseHelper::openInstalledLocked()
{
    SharedState& s = state();
    if (s.connection != nullptr) {
        return;
    }
    const bool fixed = !s.fixedPath.isEmpty();
    const QByteArray path = QFile::encodeName(fixed ? s.fixedPath : databasePath());
    // Every use of the shared connection holds the database lock, so SQLite's
    // own per-call mutex only costs time (NOMUTEX). The page cache holds a
    // whole catalogue, so a search on every keystroke reads no file pages.
    const int flags = SQLITE_OPEN_NOMUTEX | (fixed ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, flags, nullptr) != SQLITE_OK) {
        qCWarning(lcStore, "can't open the catalogue: %s", db != nullptr ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return;
    }
    sqlite3_exec(db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    s.connection = db;
}

sqlite3* DatabaseHelper::database()
{
    Lock guard = lock();
    SharedState& s = state();
    if (s.connection != nullptr) {
        return s.connection;
    }
    // The missing-picture pass of the install step comes back here; it must
    // open what is there rather than start the install again (without a
    // bundle copy that would recurse until the stack runs out).
    if (s.fixedPath.isEmpty() && !s.installing) {
        const QString installed = databasePath();
        const QString bundled = bundleDatabasePath();
        // A catalogue from before the current install scheme is replaced by
        // the bundle copy. The old file stays until the copy has landed whole,
        // so a failed copy never leaves the kiosk without a catalogue.
        const bool replaceOld = !DeviceManager::isV3UpdateComplete();
        if (replaceOld || !QFileInfo::exists(installed)) {
            if (QFileInfo::exists(bundled)) {
                installFile(bundled, installed);
            } else if (replaceOld) {
                qCWarning(lcStore, "no bundled catalogue at %s", qUtf8Printable(bundled));
            }
            // Runs the missing-picture pass, which queries the catalogue and so
            // opens the connection through this function again.
            s.installing = true;
            DeviceManager::completeV3Update();
            s.installing = false;
        }
    }
    openInstalledLocked();
    return s.connection;
}

void DatabaseHelper::closeConnectionLocked()
{
    SharedState& s = state();
    if (s.connection != nullptr) {
        sqlite3_close_v2(s.connection);
        s.connection = nullptr;
    }
    NotificationCenter::defaultCenter().post(kDatabaseShutdownNotification);
}

void DatabaseHelper::closeDatabase()
{
    Lock guard = lock();
    closeConnectionLocked();
}

void DatabaseHelper::forceDBReinstall()
{
    Lock guard = lock();
    closeConnectionLocked();
    if (state().fixedPath.isEmpty()) {
        const QString bundled = bundleDatabasePath();
        if (QFileInfo::exists(bundled)) {
            installFile(bundled, databasePath());
        } else {
            qCWarning(lcStore, "no bundled catalogue at %s", qUtf8Printable(bundled));
        }
    }
    openInstalledLocked();
}

void DatabaseHelper::replaceDatabase(const QString& candidatePath)
{
    Lock guard = lock();
    if (candidatePath.isEmpty() || !QFileInfo(candidatePath).isFile()) {
        qCWarning(lcStore, "no new database");
        return;
    }
    sqlite3* candidate = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(candidatePath).constData(), &candidate, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        qCWarning(lcStore, "can't open database");
        sqlite3_close(candidate);
        return;
    }
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(candidate, "select * from data_update", -1, &check, nullptr) != SQLITE_OK ||
        check == nullptr) {
        qCWarning(lcStore, "new database doesn't have the correct table");
        sqlite3_finalize(check);
        sqlite3_close(candidate);
        return;
    }
    closeConnectionLocked();
    NotificationCenter::defaultCenter().post(kDatabaseReplacedNotification);
    if (state().fixedPath.isEmpty()) {
        installFile(candidatePath, databasePath());
    }
    database();
    sqlite3_finalize(check);
    sqlite3_close(candidate);
}

}  // namespace kivo
