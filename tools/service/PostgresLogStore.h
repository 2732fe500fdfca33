#pragma once

#include "tools/service/LogStore.h"

#include <condition_variable>
#include <mutex>
#include <vector>

struct pg_conn;

namespace kivo::service {

// The store in a PostgreSQL database (libpq), for a retailer's fleet. A
// small pool of connections lets uploads from many kiosks be written side by
// side; a repeat upload loses the race on the uploads table's unique key and
// stores nothing. Records go in with COPY, one round trip per upload. A
// pooled connection that the server dropped (a restart) is found when it is
// used: the upload is tried once more on a fresh connection, and a server
// that cannot be reached makes the upload Unavailable.
//
// Ownership: owns its connections.
// Threads: any thread, as every LogStore.
class PostgresLogStore : public LogStore {
public:
    static std::unique_ptr<LogStore> open(const QString& connectionString, int connections, QString& error);
    ~PostgresLogStore() override;

    Outcome storeUpload(const QString& tokenFingerprint, const QList<LogRecord>& records) override;
    std::optional<qint64> recordCount() override;
    std::optional<int> schemaVersion() override;
    bool noteReport(const KioskReport& report) override;
    std::optional<QList<KioskStatus>> fleet() override;

private:
    PostgresLogStore() = default;
    pg_conn* borrow();
    void giveBack(pg_conn* connection);
    // A connection whose session broke is replaced by a new one.
    pg_conn* healthy(pg_conn* connection);
    // One attempt at an upload on `connection`, in one transaction.
    Outcome storeOn(pg_conn* connection, const QByteArray& fingerprint, const QList<LogRecord>& records);

    QByteArray connectionString_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<pg_conn*> idle_;
    std::vector<pg_conn*> all_;
};

}  // namespace kivo::service
