#pragma once

#include "tools/service/LogStore.h"

#include <mutex>

struct sqlite3;

namespace kivo::service {

// The store in one SQLite file, for one machine or a small fleet. Writes are
// serialised on one connection; the file is in WAL mode, so readers (the
// fleet simulation's count) never wait for them.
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

private:
    SqliteLogStore() = default;
    bool createSchema(QString& error);

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

}  // namespace kivo::service
