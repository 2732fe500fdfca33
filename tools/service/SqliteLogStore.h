#pragma once

#include "tools/service/LogStore.h"

#include <condition_variable>
#include <deque>
#include <mutex>

struct sqlite3;

namespace kivo::service {

// The store in one SQLite file, for one machine or a small fleet. Writes go
// through one connection, with a group commit: uploads that arrive while a
// transaction is being written wait and then go together into the next one,
// each in a savepoint of its own, so many kiosks share one flush to disk
// (the cost that bounds a single writer) while a failing upload still keeps
// none of its records. Every upload is answered only after its commit. Kiosk
// reports go through the same group commit. The
// file is in WAL mode, so readers (the fleet simulation's count) never wait.
//
// Ownership: owns its connection.
// Threads: any thread, as every LogStore.
class SqliteLogStore : public LogStore {
public:
    static std::unique_ptr<LogStore> open(const QString& path, QString& error);
    ~SqliteLogStore() override;

    Outcome storeUpload(const QString& tokenFingerprint, const QList<LogRecord>& records) override;
    std::optional<qint64> recordCount() override;
    std::optional<int> schemaVersion() override;
    bool noteReport(const KioskReport& report) override;
    std::optional<QList<KioskStatus>> fleet() override;

private:
    struct Pending;
    SqliteLogStore() = default;
    bool createSchema(QString& error);
    bool upgradeToVersion2();
    // Writes one batch in one transaction; sets each upload's outcome.
    // Queues `pending` for the next group commit and waits for its outcome.
    Outcome commitInTurn(Pending& pending);
    void writeBatch(const std::deque<Pending*>& batch);
    Outcome writeOne(const Pending& upload, const QByteArray& now);
    Outcome writeReport(const KioskReport& report, const QByteArray& now);

    sqlite3* db_ = nullptr;
    std::mutex mutex_;            // the connection
    std::mutex queueMutex_;       // the uploads waiting, and who writes them
    std::condition_variable written_;
    std::deque<Pending*> waiting_;
    bool writing_ = false;
};

}  // namespace kivo::service
