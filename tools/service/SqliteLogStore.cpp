/*
 * Keeps uploaded log records and kiosk reports in a SQLite database reached through one
 * connection. Opening brings the schema up to date before the store is handed out. storeUpload and
 * noteReport wrap their input in a Pending and pass it to commitInTurn, where one of the calling
 * threads writes the queued batch as one transaction while the others wait. queueMutex_ guards the
 * queue and the writer flag, mutex_ the connection; the writer lets go of the first before
 * writeBatch takes the second, so new calls can queue during a disk write. The read methods take
 * only mutex_.
 */
#include "tools/service/SqliteLogStore.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QFile>

namespace kivo::service {

namespace {

// A statement that finalizes itself.
class Statement {
public:
    // A failed prepare leaves st_ null, which operator bool reports; test it before using the
    // statement.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
    ~Statement() { sqlite3_finalize(st_); }
    // A copy would finalize the same handle a second time.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return st_; }
    explicit operator bool() const { return st_ != nullptr; }

private:
    sqlite3_stmt* st_ = nullptr;
};

// The error text stays on the connection, where createSchema reads it with sqlite3_errmsg.
bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// False also when the query cannot be prepared. The table name becomes part of the SQL text, so
// callers pass a literal; the column name is bound.
bool hasColumn(sqlite3* db, const char* table, const char* column)
{
    Statement st(db, (std::string("select 1 from pragma_table_info('") + table + "') where name = ?").c_str());
    if (!st) {
        return false;
    }
    sqlite3_bind_text(st.get(), 1, column, -1, SQLITE_STATIC);
    return sqlite3_step(st.get()) == SQLITE_ROW;
}

}  // namespace

std::unique_ptr<LogStore> SqliteLogStore::open(const QString& path, QString& error)
{
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<SqliteLogStore> store(new SqliteLogStore);
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &store->db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails: the message is read from it,
        // and the store's destructor closes it on return. A null handle means there was no memory
        // for one.
        error = QStringLiteral("cannot open the store %1: %2")
                    .arg(path, QString::fromUtf8(store->db_ != nullptr ? sqlite3_errmsg(store->db_) : "out of memory"));
        return nullptr;
    }
    // Set before createSchema, whose "begin immediate" may meet the lock of another process:
    // SQLite then retries for up to 5000 ms before it reports busy.
    sqlite3_busy_timeout(store->db_, 5000);
    if (!store->createSchema(error)) {
        error = QStringLiteral("cannot set up the store %1: %2").arg(path, error);
        return nullptr;
    }
    return store;
}

SqliteLogStore::~SqliteLogStore()
{
    sqlite3_close(db_);
}

// Creates or upgrades the tables in one transaction, so a failed step leaves the old schema as it
// was. The journal mode is set before it because SQLite cannot switch to WAL inside a transaction.
bool SqliteLogStore::createSchema(QString& error)
{
    // WAL keeps every commit durable (synchronous stays FULL) while readers
    // and the one writer do not block each other.
    exec(db_, "pragma journal_mode = wal");
    // The chain stops at the first failure, and its order matters: log_feed must exist before its
    // columns are checked, and upload_id before it is indexed. A new store gets version 3 from the
    // insert, an older one from the update, and a higher version is left alone.
    const bool ok =
        exec(db_, "begin immediate") &&
        exec(db_, "create table if not exists schema_version (version integer not null)") &&
        exec(db_,
             "create table if not exists uploads ("
             " id integer primary key autoincrement,"
             " token_fingerprint text not null,"
             " digest text not null,"
             " record_count integer not null,"
             " received_at text not null,"
             " unique (token_fingerprint, digest))") &&
        exec(db_,
             "create table if not exists log_feed ("
             " id integer primary key autoincrement,"
             " token_fingerprint text not null,"
             " entity_id integer not null,"
             " action_type integer not null,"
             " created_on text not null,"
             " received_at text not null,"
             " upload_id integer references uploads (id),"
             " created_at text)") &&
        // A store written before uploads were recorded gains the column; its
        // old rows keep no upload.
        (hasColumn(db_, "log_feed", "upload_id") || exec(db_, "alter table log_feed add column upload_id integer")) &&
        upgradeToVersion2() &&
        exec(db_,
             "create table if not exists kiosk_reports ("
             " token_fingerprint text primary key,"
             " name text not null,"
             " version text not null,"
             " catalogue_ms integer,"
             " reported_at text not null)") &&
        exec(db_, "create index if not exists log_feed_token_fingerprint on log_feed (token_fingerprint)") &&
        exec(db_, "create index if not exists log_feed_received_at on log_feed (received_at)") &&
        exec(db_, "create index if not exists log_feed_upload_id on log_feed (upload_id)") &&
        exec(db_, "insert into schema_version (version) select 3 where not exists (select 1 from schema_version)") &&
        exec(db_, "update schema_version set version = 3 where version < 3") &&
        exec(db_, "commit");
    if (!ok) {
        // Read before the rollback, which would replace the connection's message with its own
        // result.
        error = QString::fromUtf8(sqlite3_errmsg(db_));
        exec(db_, "rollback");
    }
    return ok;
}

// A store of version 1 gains the parsed time, filled in for the rows it has.
bool SqliteLogStore::upgradeToVersion2()
{
    // A log_feed just made by createSchema has the column already and ends here, as does a store
    // upgraded earlier.
    if (hasColumn(db_, "log_feed", "created_at")) {
        return true;
    }
    if (!exec(db_, "alter table log_feed add column created_at text")) {
        return false;
    }
    // Prepared only now because the update names the column added above. Both statements run
    // inside createSchema's transaction, so after a failure the column goes too and the next
    // opening starts the upgrade afresh.
    Statement rows(db_, "select id, created_on from log_feed");
    Statement update(db_, "update log_feed set created_at = ? where id = ?");
    if (!rows || !update) {
        return false;
    }
    while (sqlite3_step(rows.get()) == SQLITE_ROW) {
        const QByteArray at = createdAt(QByteArray(static_cast<const char*>(sqlite3_column_blob(rows.get(), 1)),
                                                   sqlite3_column_bytes(rows.get(), 1)));
        // No time could be had from created_on: the row keeps a null created_at, as writeOne does
        // for new records.
        if (at.isEmpty()) {
            continue;
        }
        sqlite3_bind_text(update.get(), 1, at.constData(), static_cast<int>(at.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(update.get(), 2, sqlite3_column_int64(rows.get(), 0));
        if (sqlite3_step(update.get()) != SQLITE_DONE) {
            return false;
        }
        // A statement that has been stepped must be reset before it takes new bindings.
        sqlite3_reset(update.get());
    }
    return true;
}

// One caller's request, living on that caller's stack. The queue holds plain pointers to it, which
// stay valid because commitInTurn does not return before done is set. Either records or report is
// set, and writeBatch chooses by report. done is guarded by queueMutex_.
struct SqliteLogStore::Pending {
    QByteArray fingerprint;
    QByteArray digest;
    const QList<LogRecord>* records = nullptr;
    const KioskReport* report = nullptr;  // a kiosk report instead of an upload
    Outcome outcome = Outcome::Failed;
    bool done = false;
};

LogStore::Outcome SqliteLogStore::storeUpload(const QString& tokenFingerprint, const QList<LogRecord>& records)
{
    Pending upload;
    upload.fingerprint = tokenFingerprint.toUtf8();
    // With the token fingerprint, the digest is the key by which writeOne recognises a repeated
    // upload.
    upload.digest = uploadDigest(records);
    upload.records = &records;
    return commitInTurn(upload);
}

// Example: A finds no writer and takes the batch {A}. B and C queue meanwhile. When A is finished,
// B may wake first and take {B, C}; C then sees a writer at work or its own done flag, and returns
// the outcome B's transaction gave it.
LogStore::Outcome SqliteLogStore::commitInTurn(Pending& upload)
{
    std::unique_lock lock(queueMutex_);
    waiting_.push_back(&upload);
    // One caller at a time writes every upload waiting; the others wait
    // for their outcome, or take over when the writer has finished without
    // their upload.
    written_.wait(lock, [&] { return upload.done || !writing_; });
    // Runs at most once per caller: a request that is not done while nobody writes is still in
    // waiting_, so the swap takes it into this batch.
    while (!upload.done) {
        writing_ = true;
        std::deque<Pending*> batch;
        batch.swap(waiting_);
        lock.unlock();
        writeBatch(batch);
        lock.lock();
        // Set under queueMutex_ and after writeBatch has returned, so no caller sees an outcome
        // before the commit has been decided.
        for (Pending* pending : batch) {
            pending->done = true;
        }
        writing_ = false;
        // Wakes all waiters: those of this batch return, and one of those queued since becomes the
        // next writer.
        written_.notify_all();
    }
    return upload.outcome;
}

void SqliteLogStore::writeBatch(const std::deque<Pending*>& batch)
{
    // One time for the whole batch, so its uploads share received_at; fleet() breaks such ties by
    // id.
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
    std::lock_guard lock(mutex_);
    if (!exec(db_, "begin immediate")) {
        return;  // every outcome stays Failed
    }
    for (Pending* upload : batch) {
        // A savepoint per upload: one that fails keeps none of its records
        // and leaves the others of the batch alone.
        if (!exec(db_, "savepoint upload")) {
            upload->outcome = Outcome::Failed;
            continue;
        }
        upload->outcome = upload->report != nullptr ? writeReport(*upload->report, now) : writeOne(*upload, now);
        if (upload->outcome == Outcome::Failed) {
            // Rolling back to a savepoint undoes its changes but leaves it open; the release below
            // removes it in both cases.
            exec(db_, "rollback to upload");
        }
        exec(db_, "release upload");
    }
    if (!exec(db_, "commit")) {
        exec(db_, "rollback");
        // Nothing of the batch is kept, so nothing may be reported kept; a
        // repeat found inside the batch was only there in the lost transaction.
        for (Pending* upload : batch) {
            upload->outcome = Outcome::Failed;
        }
    }
}

// The unique key on fingerprint and digest decides: a repeat inserts no upload row and returns
// before any record is written. Runs inside writeBatch's savepoint, which undoes the upload row if
// a later record fails.
LogStore::Outcome SqliteLogStore::writeOne(const Pending& pending, const QByteArray& now)
{
    const QByteArray& fingerprint = pending.fingerprint;
    {
        Statement upload(db_,
                         "insert into uploads (token_fingerprint, digest, record_count, received_at) values (?, ?, ?, ?) "
                         "on conflict (token_fingerprint, digest) do nothing");
        if (!upload) {
            return Outcome::Failed;
        }
        sqlite3_bind_text(upload.get(), 1, fingerprint.constData(), static_cast<int>(fingerprint.size()), SQLITE_STATIC);
        sqlite3_bind_text(upload.get(), 2, pending.digest.constData(), static_cast<int>(pending.digest.size()),
                          SQLITE_STATIC);
        sqlite3_bind_int64(upload.get(), 3, pending.records->size());
        sqlite3_bind_text(upload.get(), 4, now.constData(), static_cast<int>(now.size()), SQLITE_STATIC);
        if (sqlite3_step(upload.get()) != SQLITE_DONE) {
            return Outcome::Failed;
        }
        // Zero changed rows means that the conflict clause skipped the insert.
        if (sqlite3_changes(db_) == 0) {
            return Outcome::AlreadyStored;
        }
    }
    // Must be read before the record inserts, each of which replaces the last row id. mutex_, held
    // by writeBatch, keeps other inserts off this connection.
    const sqlite3_int64 uploadId = sqlite3_last_insert_rowid(db_);
    Statement insert(db_,
                     "insert into log_feed (token_fingerprint, entity_id, action_type, created_on, received_at, "
                     "upload_id, created_at) values (?, ?, ?, ?, ?, ?, ?)");
    if (!insert) {
        return Outcome::Failed;
    }
    for (const LogRecord& record : *pending.records) {
        sqlite3_bind_text(insert.get(), 1, fingerprint.constData(), static_cast<int>(fingerprint.size()), SQLITE_STATIC);
        sqlite3_bind_int64(insert.get(), 2, record.entityId);
        sqlite3_bind_int64(insert.get(), 3, record.actionType);
        sqlite3_bind_text(insert.get(), 4, record.createdOn.constData(), static_cast<int>(record.createdOn.size()),
                          SQLITE_STATIC);
        sqlite3_bind_text(insert.get(), 5, now.constData(), static_cast<int>(now.size()), SQLITE_STATIC);
        sqlite3_bind_int64(insert.get(), 6, uploadId);
        const QByteArray at = createdAt(record.createdOn);
        if (at.isEmpty()) {
            // Bindings survive sqlite3_reset, so without this the row would get the previous
            // record's time.
            sqlite3_bind_null(insert.get(), 7);
        } else {
            // SQLite must take a copy, as this array ends with the loop pass while the statement
            // lives on; the SQLITE_STATIC texts outlive the statement.
            sqlite3_bind_text(insert.get(), 7, at.constData(), static_cast<int>(at.size()), SQLITE_TRANSIENT);
        }
        if (sqlite3_step(insert.get()) != SQLITE_DONE) {
            return Outcome::Failed;
        }
        sqlite3_reset(insert.get());
    }
    return Outcome::Stored;
}

std::optional<qint64> SqliteLogStore::recordCount()
{
    // Waits for a batch in progress; on the shared connection the count would otherwise include
    // rows not yet committed.
    std::lock_guard lock(mutex_);
    Statement st(db_, "select count(*) from log_feed");
    if (!st || sqlite3_step(st.get()) != SQLITE_ROW) {
        return std::nullopt;
    }
    return sqlite3_column_int64(st.get(), 0);
}

std::optional<int> SqliteLogStore::schemaVersion()
{
    std::lock_guard lock(mutex_);
    Statement st(db_, "select max(version) from schema_version");
    // max() over an empty table still yields a row, holding null, so the type is checked as well.
    if (!st || sqlite3_step(st.get()) != SQLITE_ROW || sqlite3_column_type(st.get(), 0) == SQLITE_NULL) {
        return std::nullopt;
    }
    return sqlite3_column_int(st.get(), 0);
}

bool SqliteLogStore::noteReport(const KioskReport& report)
{
    // In the group commit with the uploads: a report costs no flush of its own.
    Pending pending;
    pending.report = &report;
    return commitInTurn(pending) == Outcome::Stored;
}

// Keeps one row per fingerprint: a later report overwrites the earlier one, including a catalogue
// time that is now absent.
LogStore::Outcome SqliteLogStore::writeReport(const KioskReport& report, const QByteArray& now)
{
    const QByteArray fingerprint = report.tokenFingerprint.toUtf8();
    const QByteArray name = report.name.toUtf8();
    const QByteArray version = report.version.toUtf8();
    Statement st(db_,
                 "insert into kiosk_reports (token_fingerprint, name, version, catalogue_ms, reported_at)"
                 " values (?, ?, ?, ?, ?) on conflict (token_fingerprint) do update set name = excluded.name,"
                 " version = excluded.version, catalogue_ms = excluded.catalogue_ms, reported_at = excluded.reported_at");
    if (!st) {
        return Outcome::Failed;
    }
    sqlite3_bind_text(st.get(), 1, fingerprint.constData(), static_cast<int>(fingerprint.size()), SQLITE_STATIC);
    sqlite3_bind_text(st.get(), 2, name.constData(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_text(st.get(), 3, version.constData(), static_cast<int>(version.size()), SQLITE_STATIC);
    if (report.catalogueMs) {
        sqlite3_bind_int64(st.get(), 4, *report.catalogueMs);
    } else {
        sqlite3_bind_null(st.get(), 4);
    }
    sqlite3_bind_text(st.get(), 5, now.constData(), static_cast<int>(now.size()), SQLITE_STATIC);
    return sqlite3_step(st.get()) == SQLITE_DONE ? Outcome::Stored : Outcome::Failed;
}

// Lists each fingerprint that has reported or uploaded, once, since union drops duplicates. The
// left joins leave nulls for the missing half: a kiosk that only uploaded gets an empty name and
// an invalid lastReport, one that only reported gets 0 uploads and 0 records. Times are UTC text
// of one fixed format, so max() and "order by" on them follow time.
std::optional<QList<KioskStatus>> SqliteLogStore::fleet()
{
    std::lock_guard lock(mutex_);
    Statement st(db_,
                 "with kiosks (fp) as (select token_fingerprint from kiosk_reports"
                 "  union select token_fingerprint from uploads),"
                 " sent as (select token_fingerprint fp, count(*) n, sum(record_count) records, max(received_at) last_at"
                 "  from uploads group by token_fingerprint)"
                 " select k.fp, r.name, r.version, r.catalogue_ms, r.reported_at, s.last_at,"
                 "  (select record_count from uploads u where u.token_fingerprint = k.fp"
                 "   order by u.received_at desc, u.id desc limit 1),"
                 "  s.n, s.records"
                 " from kiosks k left join kiosk_reports r on r.token_fingerprint = k.fp"
                 " left join sent s on s.fp = k.fp");
    if (!st) {
        return std::nullopt;
    }
    auto text = [&st](int column) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), column));
        return QString::fromUtf8(value != nullptr ? value : "");
    };
    auto time = [&text](int column) { return QDateTime::fromString(text(column), Qt::ISODateWithMs); };
    QList<KioskStatus> kiosks;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(st.get())) == SQLITE_ROW) {
        KioskStatus kiosk;
        kiosk.tokenFingerprint = text(0);
        kiosk.name = text(1);
        kiosk.version = text(2);
        if (sqlite3_column_type(st.get(), 3) != SQLITE_NULL) {
            kiosk.catalogueMs = sqlite3_column_int64(st.get(), 3);
        }
        kiosk.lastReport = time(4);
        kiosk.lastUpload = time(5);
        kiosk.lastUploadRecords = sqlite3_column_int64(st.get(), 6);
        kiosk.uploads = sqlite3_column_int64(st.get(), 7);
        kiosk.records = sqlite3_column_int64(st.get(), 8);
        kiosks.append(kiosk);
    }
    // The loop also ends on an error; a partial list is not passed off as the whole fleet.
    if (step != SQLITE_DONE) {
        return std::nullopt;
    }
    return kiosks;
}

}  // namespace kivo::service
