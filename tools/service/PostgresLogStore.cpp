/*
 * Keeps uploads and kiosk reports in PostgreSQL over a fixed pool of libpq connections. open()
 * makes the connections and sets up the schema on the first one before the store is handed out.
 * After that, each operation borrows a connection, has it checked by healthy(), runs its
 * statements and gives it back, so a connection serves one thread at a time. storeUpload() works
 * through storeOn(), which claims the upload's row first and then copies its records in the same
 * transaction. The mutex guards the idle list, not the database work.
 */
#include "tools/service/PostgresLogStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <string>

namespace kivo::service {

namespace {

// A result that clears itself.
class Result {
public:
    // Takes over the result, which may be null: PQresultStatus() reports a null one as a fatal
    // error and PQclear() ignores it, so callers need no check of their own.
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    PGresult* get() const { return result_; }
    ExecStatusType status() const { return PQresultStatus(result_); }
    bool ok() const { return status() == PGRES_COMMAND_OK || status() == PGRES_TUPLES_OK; }

private:
    PGresult* result_;
};

// The text may hold several statements, as kSchema does: PQexec() stops at the first that fails
// and returns that error, so success means that all of them ran.
bool exec(PGconn* connection, const char* sql)
{
    return Result(PQexec(connection, sql)).ok();
}

QString lastError(PGconn* connection)
{
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}

// COPY's text format: a backslash, tab, newline or carriage return in a
// value is written as its escape.
void appendCopyText(std::string& line, const QByteArray& value)
{
    // Working byte by byte is right for UTF-8, since none of these four occurs inside a multi-byte
    // character. Doubling the backslash also keeps a text that reads \N from being taken as COPY's
    // mark for NULL.
    for (char c : value) {
        switch (c) {
        case '\\': line += "\\\\"; break;
        case '\t': line += "\\t"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        default: line += c;
        }
    }
}

// Version 2's upgrade reads each creation text as the service's own parser
// does (LogStore::createdAt), in UTC: a text that is not a time, or names no
// real day, gives NULL instead of failing the upgrade.
const char* const kSchema =
    "select pg_advisory_xact_lock(7305481);"
    "set local timezone = 'UTC';"
    "create table if not exists schema_version (version integer not null);"
    "create table if not exists uploads ("
    " id bigserial primary key,"
    " token_fingerprint text not null,"
    " digest text not null,"
    " record_count integer not null,"
    " received_at timestamptz not null default now(),"
    " unique (token_fingerprint, digest));"
    "create table if not exists log_feed ("
    " id bigserial primary key,"
    " token_fingerprint text not null,"
    " entity_id bigint not null,"
    " action_type integer not null,"
    " created_on text not null,"
    " received_at timestamptz not null default now(),"
    " upload_id bigint references uploads (id),"
    " created_at timestamptz);"
    "alter table log_feed add column if not exists created_at timestamptz;"
    "create or replace function pg_temp.kivo_created_at(t text) returns timestamptz language plpgsql as $$"
    " begin"
    "  if t !~ '^\\d{4}-\\d{2}-\\d{2}[ T]\\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,9})?)?(Z|[+-]\\d{2}(:?\\d{2})?)?$' then"
    "   return null;"
    "  end if;"
    "  return t::timestamptz;"
    " exception when others then return null;"
    " end $$;"
    "update log_feed set created_at = pg_temp.kivo_created_at(created_on)"
    " where created_at is null and exists (select 1 from schema_version where version < 2);"
    "create index if not exists log_feed_token_fingerprint on log_feed (token_fingerprint);"
    "create index if not exists log_feed_received_at on log_feed (received_at);"
    "create index if not exists log_feed_upload_id on log_feed (upload_id);"
    "create table if not exists kiosk_reports ("
    " token_fingerprint text primary key,"
    " name text not null,"
    " version text not null,"
    " catalogue_ms bigint,"
    " reported_at timestamptz not null default now());"
    "insert into schema_version (version) select 3 where not exists (select 1 from schema_version);"
    "update schema_version set version = 3 where version < 3;";

// Times come as UTC text with milliseconds, as QDateTime reads ISO dates.
const char* const kFleet =
    "with kiosks (fp) as (select token_fingerprint from kiosk_reports"
    "  union select token_fingerprint from uploads),"
    " sent as (select token_fingerprint fp, count(*) n, sum(record_count) records, max(received_at) last_at"
    "  from uploads group by token_fingerprint)"
    " select k.fp, r.name, r.version, r.catalogue_ms,"
    "  to_char(r.reported_at at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'),"
    "  to_char(s.last_at at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'),"
    "  (select record_count from uploads u where u.token_fingerprint = k.fp"
    "   order by u.received_at desc, u.id desc limit 1),"
    "  s.n, s.records"
    " from kiosks k left join kiosk_reports r on r.token_fingerprint = k.fp"
    " left join sent s on s.fp = k.fp";

}  // namespace

// Returns a store only when every connection was made and the schema is in place; on an earlier
// return the destructor closes the connections that all_ holds.
std::unique_ptr<LogStore> PostgresLogStore::open(const QString& connectionString, int connections, QString& error)
{
    std::unique_ptr<PostgresLogStore> store(new PostgresLogStore);
    store->connectionString_ = connectionString.toUtf8();
    // At least one connection is made even for 0 or less, as borrow() would otherwise wait for
    // ever.
    for (int i = 0; i < std::max(1, connections); ++i) {
        PGconn* connection = PQconnectdb(store->connectionString_.constData());
        if (PQstatus(connection) != CONNECTION_OK) {
            // The message names host and port, never the password.
            error = QStringLiteral("cannot connect to the PostgreSQL store: %1").arg(lastError(connection));
            // This connection is not in all_ yet, so the destructor would miss it. The message had
            // to be read first, because it belongs to the connection.
            PQfinish(connection);
            return nullptr;
        }
        exec(connection, "set client_min_messages = warning");
        store->all_.push_back(connection);
        store->idle_.push_back(connection);
    }
    PGconn* first = store->all_.front();
    // Schema set-up is serialised across services starting at once by an
    // advisory lock held for its transaction.
    if (!exec(first, "begin") || !exec(first, kSchema) || !exec(first, "commit")) {
        error = QStringLiteral("cannot set up the PostgreSQL store: %1").arg(lastError(first));
        return nullptr;
    }
    return store;
}

PostgresLogStore::~PostgresLogStore()
{
    // all_ also holds connections that are lent out, so no other call may still be running when
    // the store is destroyed.
    for (PGconn* connection : all_) {
        PQfinish(connection);
    }
}

PGconn* PostgresLogStore::borrow()
{
    std::unique_lock lock(mutex_);
    // Waits without a time limit while every connection is lent out. The check of idle_ guards
    // against spurious wake-ups and against another thread having taken the connection first.
    available_.wait(lock, [this] { return !idle_.empty(); });
    PGconn* connection = idle_.back();
    idle_.pop_back();
    return connection;
}

void PostgresLogStore::giveBack(PGconn* connection)
{
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(connection);
    }
    available_.notify_one();
}

// Sees only what libpq already knows: a server that went away since the last use can still show as
// CONNECTION_OK until a statement fails. The returned connection may also be broken, when
// PQreset() could not reach the server, so the outcome of the statement that follows must be
// checked.
PGconn* PostgresLogStore::healthy(PGconn* connection)
{
    if (PQstatus(connection) == CONNECTION_OK && PQtransactionStatus(connection) == PQTRANS_IDLE) {
        return connection;
    }
    if (PQtransactionStatus(connection) == PQTRANS_INERROR || PQtransactionStatus(connection) == PQTRANS_INTRANS) {
        exec(connection, "rollback");
        if (PQtransactionStatus(connection) == PQTRANS_IDLE) {
            return connection;
        }
    }
    PQreset(connection);
    return connection;
}

// A failure on a connection that still works, such as a refused statement, is returned as Failed
// at once; only a broken connection leads to the second attempt, and there is no third.
LogStore::Outcome PostgresLogStore::storeUpload(const QString& tokenFingerprint, const QList<LogRecord>& records)
{
    PGconn* connection = healthy(borrow());
    Outcome outcome = storeOn(connection, tokenFingerprint.toUtf8(), records);
    if (outcome == Outcome::Failed && PQstatus(connection) == CONNECTION_BAD) {
        // The server went away under a pooled connection (a restart): once
        // more on a fresh one. An upload that reached its commit before the
        // break is found as a repeat, so nothing is kept twice.
        PQreset(connection);
        outcome = PQstatus(connection) == CONNECTION_OK ? storeOn(connection, tokenFingerprint.toUtf8(), records)
                                                        : Outcome::Unavailable;
        if (outcome == Outcome::Failed && PQstatus(connection) == CONNECTION_BAD) {
            outcome = Outcome::Unavailable;
        }
    }
    giveBack(connection);
    return outcome;
}

LogStore::Outcome PostgresLogStore::storeOn(PGconn* connection, const QByteArray& fingerprint,
                                            const QList<LogRecord>& records)
{
    if (PQstatus(connection) != CONNECTION_OK) {
        return Outcome::Failed;
    }
    const QByteArray digest = uploadDigest(records);
    const QByteArray count = QByteArray::number(records.size());
    // Every later return but the successful one goes through here, so that the connection does not
    // go back to the pool inside a transaction. A repeat is rolled back too, as it inserted
    // nothing.
    auto finish = [&](Outcome outcome) {
        if (outcome != Outcome::Stored) {
            exec(connection, "rollback");
        }
        return outcome;
    };
    if (!exec(connection, "begin")) {
        return finish(Outcome::Failed);
    }
    const char* values[] = {fingerprint.constData(), digest.constData(), count.constData()};
    // The unique key settles races: a second transaction inserting the same fingerprint and digest
    // waits until the first ends, then gets no row back if that one committed, or inserts its own
    // if it rolled back.
    Result upload(PQexecParams(connection,
                               "insert into uploads (token_fingerprint, digest, record_count) values ($1, $2, $3) "
                               "on conflict (token_fingerprint, digest) do nothing returning id",
                               3, nullptr, values, nullptr, nullptr, 0));
    if (!upload.ok()) {
        return finish(Outcome::Failed);
    }
    if (PQntuples(upload.get()) == 0) {
        return finish(Outcome::AlreadyStored);
    }
    const std::string uploadId = PQgetvalue(upload.get(), 0, 0);
    if (Result(PQexec(connection, "copy log_feed (token_fingerprint, entity_id, action_type, created_on, upload_id, "
                                  "created_at) from stdin"))
            .status() != PGRES_COPY_IN) {
        return finish(Outcome::Failed);
    }
    std::string data;
    data.reserve(static_cast<std::size_t>(records.size()) * 96);
    for (const LogRecord& record : records) {
        appendCopyText(data, fingerprint);
        data += '\t';
        data += std::to_string(record.entityId);
        data += '\t';
        data += std::to_string(record.actionType);
        data += '\t';
        appendCopyText(data, record.createdOn);
        data += '\t';
        data += uploadId;
        data += '\t';
        // \N is COPY's NULL. For upload 7, the text 2024-05-01 08:30+02:00 makes the line end in
        // 7, a tab and 2024-05-01T06:30:00.000Z, while the text unknown makes it end in 7, a tab
        // and \N.
        const QByteArray at = createdAt(record.createdOn);
        data += at.isEmpty() ? std::string("\\N") : at.toStdString();
        data += '\n';
    }
    if (PQputCopyData(connection, data.data(), static_cast<int>(data.size())) != 1 ||
        PQputCopyEnd(connection, nullptr) != 1) {
        return finish(Outcome::Failed);
    }
    bool copied = true;
    // PQputCopyEnd() only ends the sending; whether the server took the rows is told by the
    // results. They are read until null, even after a failure, because the connection stays busy
    // until then.
    while (PGresult* result = PQgetResult(connection)) {
        copied = copied && PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    if (!copied || !exec(connection, "commit")) {
        return finish(Outcome::Failed);
    }
    return Outcome::Stored;
}

std::optional<qint64> PostgresLogStore::recordCount()
{
    PGconn* connection = healthy(borrow());
    Result result(PQexec(connection, "select count(*) from log_feed"));
    std::optional<qint64> count;
    if (result.status() == PGRES_TUPLES_OK && PQntuples(result.get()) == 1) {
        count = QByteArray(PQgetvalue(result.get(), 0, 0)).toLongLong();
    }
    giveBack(connection);
    return count;
}

std::optional<int> PostgresLogStore::schemaVersion()
{
    PGconn* connection = healthy(borrow());
    Result result(PQexec(connection, "select max(version) from schema_version"));
    std::optional<int> version;
    // max() over an empty table still gives one row, holding NULL, so the row count alone would
    // not do.
    if (result.status() == PGRES_TUPLES_OK && PQntuples(result.get()) == 1 && !PQgetisnull(result.get(), 0, 0)) {
        version = QByteArray(PQgetvalue(result.get(), 0, 0)).toInt();
    }
    giveBack(connection);
    return version;
}

bool PostgresLogStore::noteReport(const KioskReport& report)
{
    const QByteArray fingerprint = report.tokenFingerprint.toUtf8();
    const QByteArray name = report.name.toUtf8();
    const QByteArray version = report.version.toUtf8();
    const QByteArray catalogueMs = report.catalogueMs ? QByteArray::number(*report.catalogueMs) : QByteArray();
    // A null pointer is sent as SQL NULL. The empty byte array would arrive as an empty text,
    // which is no bigint, and the statement would fail.
    const char* values[] = {fingerprint.constData(), name.constData(), version.constData(),
                            report.catalogueMs ? catalogueMs.constData() : nullptr};
    PGconn* connection = healthy(borrow());
    // reported_at is set by name in the update, since its default applies only to a new row.
    Result result(PQexecParams(connection,
                               "insert into kiosk_reports (token_fingerprint, name, version, catalogue_ms)"
                               " values ($1, $2, $3, $4) on conflict (token_fingerprint) do update set"
                               " name = excluded.name, version = excluded.version,"
                               " catalogue_ms = excluded.catalogue_ms, reported_at = now()",
                               4, nullptr, values, nullptr, nullptr, 0));
    const bool kept = result.ok();
    giveBack(connection);
    return kept;
}

std::optional<QList<KioskStatus>> PostgresLogStore::fleet()
{
    PGconn* connection = healthy(borrow());
    Result result(PQexec(connection, kFleet));
    // The result holds its own copy of the rows, so the connection can go back before they are
    // read.
    giveBack(connection);
    if (result.status() != PGRES_TUPLES_OK) {
        return std::nullopt;
    }
    PGresult* rows = result.get();
    // PQgetvalue() gives an empty text for NULL, so a kiosk that only uploaded gets an empty name
    // and version and a null report time, and one that only reported gets a null upload time and
    // counts of 0.
    auto text = [rows](int row, int column) { return QString::fromUtf8(PQgetvalue(rows, row, column)); };
    auto time = [&text](int row, int column) { return QDateTime::fromString(text(row, column), Qt::ISODateWithMs); };
    QList<KioskStatus> kiosks;
    for (int row = 0; row < PQntuples(rows); ++row) {
        KioskStatus kiosk;
        kiosk.tokenFingerprint = text(row, 0);
        kiosk.name = text(row, 1);
        kiosk.version = text(row, 2);
        // Tested apart, as NULL would otherwise turn into the time 0 instead of none.
        if (!PQgetisnull(rows, row, 3)) {
            kiosk.catalogueMs = text(row, 3).toLongLong();
        }
        kiosk.lastReport = time(row, 4);
        kiosk.lastUpload = time(row, 5);
        kiosk.lastUploadRecords = text(row, 6).toLongLong();
        kiosk.uploads = text(row, 7).toLongLong();
        kiosk.records = text(row, 8).toLongLong();
        kiosks.append(kiosk);
    }
    return kiosks;
}

}  // namespace kivo::service
