#include "store/DatabaseHelper.h"

#include "platform/core/Bundle.h"
#include "platform/core/Documents.h"
#include "platform/core/Logging.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/AtomicFile.h"
#include "store/CatalogueCheck.h"
#include "store/DeviceManager.h"
#include "store/Notifications.h"
#include "store/SearchIndex.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <QElapsedTimer>

#include <chrono>
#include <memory>
#include <thread>

namespace kivo {

namespace {

const QString kDatabaseName = QStringLiteral("perfume_database.sqlite");

// A copy of `source` in a temporary file beside `target`, flushed to disk but
// not yet published; null (logged) when it could not be made whole.
std::unique_ptr<AtomicFileWriter> stagedCopy(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        qCWarning(lcStore, "could not copy %s to %s: %s", qUtf8Printable(source), qUtf8Printable(target),
                  qUtf8Printable(in.errorString()));
        return nullptr;
    }
    auto out = std::make_unique<AtomicFileWriter>(target, FileAccess::Shared);
    bool ok = out->open();
    while (ok) {
        const QByteArray buffer = in.read(1 << 20);
        if (buffer.isEmpty()) {
            break;
        }
        ok = out->write(buffer);
    }
    if (ok && in.error() != QFileDevice::NoError) {
        qCWarning(lcStore, "could not copy %s to %s: %s", qUtf8Printable(source), qUtf8Printable(target),
                  qUtf8Printable(in.errorString()));
        return nullptr;
    }
    if (!ok || !out->flush()) {
        qCWarning(lcStore, "could not copy %s to %s: %s", qUtf8Printable(source), qUtf8Printable(target),
                  qUtf8Printable(out->errorString()));
        return nullptr;
    }
    return out;
}

// Switches a staged catalogue written in WAL mode to the rollback journal and
// removes the companion files that opening it made, so that neither the check
// nor the installed catalogue leaves "-wal" or "-shm" files behind (the
// kiosk ends without closing its connection). A catalogue already in
// rollback mode is left byte for byte as it is.
void leaveWalMode(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    // Bytes 18 and 19 of the header are 2 in WAL mode.
    const QByteArray header = file.read(20);
    file.close();
    if (header.size() < 20 || header.at(18) != 2) {
        return;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        QFile::remove(path + QLatin1String(suffix));
    }
}

// Publishes a staged copy over `target`, after removing stale journal files
// beside it so that SQLite cannot roll them into the new catalogue. Call only
// while no connection to `target` is open.
bool publish(AtomicFileWriter& staged, const QString& target)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        QFile::remove(target + QLatin1String(suffix));
    }
    if (!staged.commit()) {
        qCWarning(lcStore, "could not install %s: %s", qUtf8Printable(target), qUtf8Printable(staged.errorString()));
        return false;
    }
    return true;
}

}  // namespace

bool DatabaseHelper::installBundleCopyLocked(const QString& bundled, const QString& installed)
{
    SharedState& s = state();
    s.bundleCopyPath.clear();
    if (!DatabaseHelper::installFile(bundled, installed)) {
        return false;
    }
    const QFileInfo info(installed);
    s.bundleCopyPath = installed;
    s.bundleCopySize = info.size();
    s.bundleCopyModified = info.lastModified();
    s.bundleModified = QFileInfo(bundled).lastModified();
    return true;
}

bool DatabaseHelper::isFreshBundleCopyLocked(const QString& bundled, const QString& installed)
{
    const SharedState& s = state();
    if (s.bundleCopyPath != installed) {
        return false;
    }
    const QFileInfo info(installed);
    const QFileInfo source(bundled);
    return info.exists() && info.size() == s.bundleCopySize && info.lastModified() == s.bundleCopyModified &&
           source.exists() && source.size() == s.bundleCopySize && source.lastModified() == s.bundleModified;
}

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

void DatabaseHelper::useFixedCatalogue(const QString& path, const QString& searchIndexPath)
{
    Lock guard = lock();
    closeConnectionLocked();
    state().fixedPath = path;
    state().fixedSearchIndexPath = path.isEmpty() ? QString() : searchIndexPath;
}

DatabaseHelper::SharedState::SharedState() : searchIndex(std::make_unique<SearchIndex>()) {}

DatabaseHelper::SharedState::~SharedState() = default;

bool DatabaseHelper::hasSearchIndex()
{
    Lock guard = lock();
    return state().searchIndexAttached;
}

bool DatabaseHelper::waitForSearchIndex(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // Opening the catalogue is what starts the index's check.
    sharedInstance().database();
    while (!hasSearchIndex()) {
        if (timer.elapsed() >= timeoutMs) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void DatabaseHelper::startSearchIndexLocked(const QString& cataloguePath)
{
    SharedState& s = state();
    const QString indexPath = s.fixedPath.isEmpty() ? SearchIndex::pathFor(cataloguePath) : s.fixedSearchIndexPath;
    if (indexPath.isEmpty()) {
        s.searchIndex->stop();
        return;
    }
    const quint64 generation = s.generation;
    s.searchIndex->start(cataloguePath, indexPath, [generation](const QString& path) {
        // Never waits for the lock: whoever stops the build may hold it.
        Lock guard(mutex(), std::try_to_lock);
        if (!guard.owns_lock()) {
            return false;
        }
        SharedState& now = state();
        if (now.generation != generation || now.connection == nullptr || now.searchIndexAttached) {
            return true;
        }
        sqlite3_stmt* attach = nullptr;
        const QByteArray file = QFile::encodeName(path);
        const QByteArray sql = QByteArray("attach ?1 as ") + SearchIndex::kSchema;
        const bool ok = sqlite3_prepare_v2(now.connection, sql.constData(), -1, &attach, nullptr) == SQLITE_OK &&
                        sqlite3_bind_text(attach, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT) ==
                            SQLITE_OK &&
                        sqlite3_step(attach) == SQLITE_DONE;
        sqlite3_finalize(attach);
        if (!ok) {
            qCWarning(lcStore, "the search index could not be attached: %s", sqlite3_errmsg(now.connection));
        }
        now.searchIndexAttached = ok;
        return true;
    });
}

bool DatabaseHelper::installFile(const QString& source, const QString& target)
{
    std::unique_ptr<AtomicFileWriter> staged = stagedCopy(source, target);
    return staged && publish(*staged, target);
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
    if (!fixed) {
        const QString problem = CatalogueCheck::probe(db);
        if (!problem.isNull()) {
            sqlite3_close(db);
            db = replaceUnreadableInstalledLocked(problem);
            if (db == nullptr) {
                return;
            }
        }
    }
    // The searches read through indexes, so the page cache needs to hold
    // what a screen reads, not the whole catalogue: its budget stays the
    // same whatever the catalogue's size. A write (the update stamp) waits
    // while the search index's build reads the file, rather than failing.
    sqlite3_exec(db, "PRAGMA cache_size = -8192", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 5000);
    s.connection = db;
    ++s.generation;
    startSearchIndexLocked(QFile::decodeName(path));
}

sqlite3* DatabaseHelper::replaceUnreadableInstalledLocked(const QString& problem)
{
    const QString installed = databasePath();
    const QString bundled = bundleDatabasePath();
    if (!QFileInfo::exists(bundled)) {
        qCWarning(lcStore, "the installed catalogue cannot be read (%s) and there is no bundled copy",
                  qUtf8Printable(problem));
    } else {
        qCWarning(lcStore, "the installed catalogue cannot be read (%s); the bundled copy is installed",
                  qUtf8Printable(problem));
        installBundleCopyLocked(bundled, installed);
    }
    // Whatever is there now is served; a second failure is not retried, so a
    // damaged bundle copy cannot make every open copy it again.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(installed).constData(), &db,
                        SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        qCWarning(lcStore, "can't open the catalogue: %s", db != nullptr ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    return db;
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
                installBundleCopyLocked(bundled, installed);
            } else if (replaceOld) {
                qCWarning(lcStore, "no bundled catalogue at %s", qUtf8Printable(bundled));
            }
            // Runs the missing-picture pass, which queries the catalogue and so
            // opens the connection through this function again.
            s.installing = true;
            DeviceManager::completeV3Update(s.installPass);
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
    s.searchIndexAttached = false;
    ++s.generation;
    NotificationCenter::defaultCenter().post(kDatabaseShutdownNotification);
}

void DatabaseHelper::setInstallPass(std::function<void()> pass)
{
    Lock guard = lock();
    state().installPass = std::move(pass);
}

void DatabaseHelper::closeDatabase()
{
    Lock guard = lock();
    // A search index still being built stops with the connection it was
    // for, so no thread reads the catalogue's files after they were closed;
    // opening the catalogue again starts it afresh.
    state().searchIndex->stop();
    closeConnectionLocked();
}

void DatabaseHelper::forceDBReinstall()
{
    Lock guard = lock();
    // On a first start the catalogue was installed from the bundle moments
    // ago; copying the same file over it again would only cost time.
    if (state().fixedPath.isEmpty() && isFreshBundleCopyLocked(bundleDatabasePath(), databasePath())) {
        openInstalledLocked();
        return;
    }
    closeConnectionLocked();
    if (state().fixedPath.isEmpty()) {
        const QString bundled = bundleDatabasePath();
        if (QFileInfo::exists(bundled)) {
            installBundleCopyLocked(bundled, databasePath());
        } else {
            qCWarning(lcStore, "no bundled catalogue at %s", qUtf8Printable(bundled));
        }
    }
    openInstalledLocked();
}

bool DatabaseHelper::replaceDatabase(const QString& candidatePath)
{
    if (candidatePath.isEmpty() || !QFileInfo(candidatePath).isFile()) {
        qCWarning(lcStore, "no new database");
        return false;
    }
    if (!state().fixedPath.isEmpty()) {
        qCWarning(lcStore, "a catalogue opened for inspection is never replaced");
        return false;
    }
    // The candidate is copied beside the installed file and the copy is
    // checked, so exactly the bytes that passed are installed. Both run
    // without the lock: the screens keep reading the installed catalogue.
    const QString installed = databasePath();
    std::unique_ptr<AtomicFileWriter> staged = stagedCopy(candidatePath, installed);
    if (!staged) {
        return false;
    }
    leaveWalMode(staged->temporaryPath());
    const CatalogueVerdict verdict = CatalogueCheck::check(staged->temporaryPath());
    for (const char* suffix : {"-wal", "-shm"}) {
        QFile::remove(staged->temporaryPath() + QLatin1String(suffix));
    }
    if (!verdict.accepted) {
        qCWarning(lcStore, "%s", qUtf8Printable(verdict.reason));
        staged->cancel();
        // A refused download is not kept, so it is never offered again.
        if (!QFile::remove(candidatePath)) {
            qCWarning(lcStore, "the refused file %s could not be removed", qUtf8Printable(candidatePath));
        }
        return false;
    }

    Lock guard = lock();
    closeConnectionLocked();
    state().bundleCopyPath.clear();
    const bool replaced = publish(*staged, installed);
    database();
    // Announced only when the new catalogue is in place and open; after a
    // failed install the old one is open again and nothing is announced.
    const bool open = replaced && state().connection != nullptr;
    if (open) {
        NotificationCenter::defaultCenter().post(kDatabaseReplacedNotification);
    }
    return open;
}

}  // namespace kivo
