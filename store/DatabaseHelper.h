#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

struct sqlite3;

namespace kivo {

class SearchIndex;

// Owns the one SQLite connection to the installed catalogue that every query
// service shares, installs the bundled catalogue, and replaces the catalogue
// with a downloaded one.
//
// The state lives in one process-wide object, SharedState below: an instance
// (sharedInstance() or one made by hand) holds nothing of its own and is a
// handle on that object, so every instance sees the same connection.
//
// Installing a file never goes through a half-written catalogue: the source is
// copied to a temporary file beside the installed one, flushed to disk, and
// renamed over it; stale journal files of the old catalogue are removed first,
// so SQLite cannot roll them into the new one.
//
// Opening the installed catalogue probes it (CatalogueCheck::probe); one that
// SQLite cannot read (not a database, a damaged schema, tables missing) is
// replaced by the bundle copy, with a log line.
//
// Ownership: the shared state owns the connection; statements borrow it.
// Threads: any thread. Every use of the connection and of the query services'
// statement caches is serialised by one recursive lock, lock(), which the
// methods take themselves; a caller holds it across several calls that must
// see one catalogue.
class DatabaseHelper {
public:
    using Lock = std::unique_lock<std::recursive_mutex>;

    static DatabaseHelper& sharedInstance();
    // The lock that serialises the connection and the statement caches.
    static std::recursive_mutex& mutex();
    static Lock lock();

    // The shared connection, opened (and the catalogue installed) on first use;
    // null when it cannot be opened.
    sqlite3* database();
    // Documents/perfume_database.sqlite.
    static QString databasePath();
    // The bundle copy: <bundle>/perfume_database.sqlite.
    static QString bundleDatabasePath();

    // The pass that installing the bundle copy runs once the copy is in
    // place (DeviceManager::completeV3Update): the image store's pass over
    // missing pictures, which sits above this floor. Set once at start-up,
    // before the catalogue is first opened; empty: none.
    void setInstallPass(std::function<void()> pass);

    // Closes the shared connection (deferred until its last statement is
    // finalized), stops a search index build under way, and posts
    // kDatabaseShutdownNotification.
    void closeDatabase();
    // Installs the bundle copy over the installed file and opens it.
    void forceDBReinstall();
    // Copies a candidate catalogue beside the installed one, applies the
    // acceptance check (CatalogueCheck::check) to the copy and, when it
    // passes, installs it in place of the installed one, reopens and posts
    // kDatabaseReplacedNotification. A refusal is logged with its reason,
    // leaves the installed catalogue and the connection as they were, and
    // removes the candidate file. A failed install announces nothing. True
    // when the candidate was installed and is open; a catalogue kept in WAL
    // mode is installed with the rollback journal, so no companion files stay.
    bool replaceDatabase(const QString& candidatePath);

    // Serves the catalogue at `path` read-only: nothing is installed, copied
    // or changed, and the documents folder is never touched. For tools that
    // inspect a catalogue file. An empty path returns to the normal mode.
    // With a `searchIndexPath` the search index is kept there (checked, and
    // built when missing or stale); without one the searches run unindexed.
    static void useFixedCatalogue(const QString& path, const QString& searchIndexPath = QString());

    // True while the open catalogue's search index is attached (as
    // SearchIndex::kSchema). It is checked, and built when missing or stale,
    // on a thread of its own each time a catalogue is opened; until then the
    // searches run without it. Ask under lock() and keep the lock while
    // using it.
    static bool hasSearchIndex();
    // Opens the catalogue if it is not open and waits up to `timeoutMs` for
    // its search index to be attached; true when it is. For tests and
    // benchmarks, which want a known state.
    static bool waitForSearchIndex(int timeoutMs);

    // Copies `source` over `target` through a flushed temporary file and a
    // rename, after removing stale -journal, -wal and -shm files beside
    // `target`. On failure `target` is left as it was. Call only while no
    // connection to `target` is open.
    static bool installFile(const QString& source, const QString& target);

private:
    // The one connection of the process and what it serves.
    struct SharedState {
        std::recursive_mutex mutex;
        sqlite3* connection = nullptr;
        QString fixedPath;        // non-empty: read-only inspection of one file
        bool installing = false;  // the install step is running on this thread's stack
        std::function<void()> installPass;  // see setInstallPass
        // The bundle copy that this process installed, as the files looked
        // right after: a forced reinstall of the same copy over it is skipped.
        QString bundleCopyPath;
        qint64 bundleCopySize = -1;
        QDateTime bundleCopyModified;
        QDateTime bundleModified;
        QString fixedSearchIndexPath;  // where a fixed catalogue's search index is kept; empty: none
        // Counts the connections opened, so a search index finished for an
        // earlier one is not attached to a later one.
        quint64 generation = 0;
        bool searchIndexAttached = false;
        // Last, so it stops its thread (which may want the lock) while the
        // rest of the state is still there.
        std::unique_ptr<SearchIndex> searchIndex;
        SharedState();
        ~SharedState();
    };
    static SharedState& state();

    // Installs the bundle copy and remembers it; false when it could not.
    static bool installBundleCopyLocked(const QString& bundled, const QString& installed);
    // True when `installed` is still the copy of `bundled` this process put there.
    static bool isFreshBundleCopyLocked(const QString& bundled, const QString& installed);

    static void closeConnectionLocked();
    // Starts checking (and building) the search index of the catalogue just
    // opened at `cataloguePath`.
    static void startSearchIndexLocked(const QString& cataloguePath);
    static void openInstalledLocked();
    static sqlite3* replaceUnreadableInstalledLocked(const QString& problem);
};

}  // namespace kivo
