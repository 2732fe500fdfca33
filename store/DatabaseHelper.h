#pragma once

#include <QString>

#include <mutex>

struct sqlite3;

namespace kivo {

// Owns the one SQLite connection to the installed catalogue that every query
// service shares, installs the bundled catalogue, and replaces the catalogue
// with a downloaded one.
//
// All state is process-wide: every instance (sharedInstance() or one made by
// hand) sees the same connection. Every use of the connection and of the query
// services' statement caches is serialised by one recursive lock, lock().
//
// Installing a file never goes through a half-written catalogue: the source is
// copied to a temporary file beside the installed one, flushed to disk, and
// renamed over it; stale journal files of the old catalogue are removed first,
// so SQLite cannot roll them into the new one.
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

    // Closes the shared connection (deferred until its last statement is
    // finalized) and posts kDatabaseShutdownNotification.
    void closeDatabase();
    // Installs the bundle copy over the installed file and opens it.
    void forceDBReinstall();
    // Checks a candidate catalogue and, when it has a data_update table,
    // installs it in place of the installed one. Refusals are logged only.
    void replaceDatabase(const QString& candidatePath);

    // Serves the catalogue at `path` read-only: nothing is installed, copied
    // or changed, and the documents folder is never touched. For tools that
    // inspect a catalogue file. An empty path returns to the normal mode.
    static void useFixedCatalogue(const QString& path);

    // Copies `source` over `target` through a flushed temporary file and a
    // rename, after removing stale -journal, -wal and -shm files beside
    // `target`. On failure `target` is left as it was. Call only while no
    // connection to `target` is open.
    static bool installFile(const QString& source, const QString& target);

private:
    void closeConnectionLocked();
    void openInstalledLocked();
};

}  // namespace kivo
