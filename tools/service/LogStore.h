#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kivo::service {

// One activity record as a kiosk uploads it.
struct LogRecord {
    qint64 entityId = 0;
    int actionType = 0;
    QByteArray createdOn;  // UTF-8, as sent
};

// What a kiosk says of itself when it asks for the update report: a name of
// its own (never customer data), its program's version and its catalogue's
// date. Kept per token fingerprint, the latest report replacing the one before.
struct KioskReport {
    QString tokenFingerprint;
    QString name;
    QString version;
    std::optional<qint64> catalogueMs;  // none when the kiosk named no catalogue
};

// One kiosk as the fleet page shows it: its latest report (if any) and its
// uploads. Times are UTC; a null time means never.
struct KioskStatus {
    QString tokenFingerprint;
    QString name;
    QString version;
    std::optional<qint64> catalogueMs;
    QDateTime lastReport;
    QDateTime lastUpload;
    qint64 lastUploadRecords = 0;
    qint64 uploads = 0;
    qint64 records = 0;
};

// Where the service keeps uploaded activity records: a SQLite file, or a
// PostgreSQL database for a fleet. Both keep the same schema, created on first
// use with its version recorded:
//   schema_version (version)
//   uploads  (id, token_fingerprint, digest, record_count, received_at), unique (token_fingerprint, digest)
//   log_feed (id, token_fingerprint, entity_id, action_type, created_on, received_at, upload_id, created_at)
//   indexes on log_feed's token_fingerprint, received_at and upload_id
//   kiosk_reports (token_fingerprint primary key, name, version, catalogue_ms, reported_at)
// created_on keeps the kiosk's text as it came; created_at is that text read
// as a time (createdAt()), NULL when it is not one. An upload is recognised
// as a repeat by its sender's token fingerprint and the digest of its records
// (uploadDigest()); a repeat stores nothing.
//
// Version 2 added created_at and the indexes: a store of version 1 is
// upgraded in place when it is opened (the column is filled in for the rows
// it has), inside the same transaction as its new version.
//
// Ownership: the store owns its connections; every method is thread-safe.
// Threads: any thread; every method is thread-safe.
class LogStore {
public:
    // Unavailable: the database cannot be reached at the moment (the upload
    // may be sent again later); Failed: anything else that kept nothing.
    enum class Outcome { Stored, AlreadyStored, Failed, Unavailable };

    static constexpr int kSchemaVersion = 3;

    virtual ~LogStore() = default;

    // Keeps every record of the upload, or on failure none; a repeat of an
    // upload already kept keeps nothing and reports AlreadyStored.
    virtual Outcome storeUpload(const QString& tokenFingerprint, const QList<LogRecord>& records) = 0;
    // The number of records kept; none when the store cannot be read.
    virtual std::optional<qint64> recordCount() = 0;
    // The schema version recorded in the store; none when unreadable.
    virtual std::optional<int> schemaVersion() = 0;
    // Keeps the kiosk's report in place of its last one, stamped with the
    // store's clock; false when it could not be kept.
    virtual bool noteReport(const KioskReport& report) = 0;
    // Every kiosk that reported or uploaded, in no particular order; none
    // when the store cannot be read.
    virtual std::optional<QList<KioskStatus>> fleet() = 0;

    // A PostgreSQL connection string (a postgresql:// or postgres:// URI, or
    // libpq's keyword=value form) opens a PostgreSQL store with up to
    // `connections` connections; anything else names a SQLite file.
    static std::unique_ptr<LogStore> open(const QString& store, int connections, QString& error);
    static bool isPostgresConnectionString(const QString& store);

    // SHA-256 (hex) over the records in order, each as entity id, action type
    // and creation text: the same day file gives the same digest however its
    // JSON was laid out.
    static QByteArray uploadDigest(const QList<LogRecord>& records);

    // A creation text read as a time, in UTC as "yyyy-MM-ddTHH:mm:ss.zzzZ";
    // empty when it is not "yyyy-MM-dd HH:mm[:ss[.fraction]]" (a "T" may
    // stand for the space) with an optional "Z" or offset (+HH, +HHMM,
    // +HH:MM). A time without an offset is taken as UTC.
    static QByteArray createdAt(const QByteArray& createdOn);
};

}  // namespace kivo::service
