#include "tools/service/PostgresLogStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <string>

namespace kivo::service {

namespace {

// A result that clears itself.
class Result {
public:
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

const char* const kSchema =
    "select pg_advisory_xact_lock(7305481);"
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
    " upload_id bigint references uploads (id));"
    "insert into schema_version (version) select 1 where not exists (select 1 from schema_version);";

}  // namespace

std::unique_ptr<LogStore> PostgresLogStore::open(const QString& connectionString, int connections, QString& error)
{
    std::unique_ptr<PostgresLogStore> store(new PostgresLogStore);
    store->connectionString_ = connectionString.toUtf8();
    for (int i = 0; i < std::max(1, connections); ++i) {
        PGconn* connection = PQconnectdb(store->connectionString_.constData());
        if (PQstatus(connection) != CONNECTION_OK) {
            // The message names host and port, never the password.
            error = QStringLiteral("cannot connect to the PostgreSQL store: %1").arg(lastError(connection));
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
    for (PGconn* connection : all_) {
        PQfinish(connection);
    }
}

PGconn* PostgresLogStore::borrow()
{
    std::unique_lock lock(mutex_);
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

LogStore::Outcome PostgresLogStore::storeUpload(const QString& tokenFingerprint, const QList<LogRecord>& records)
{
    const QByteArray fingerprint = tokenFingerprint.toUtf8();
    const QByteArray digest = uploadDigest(records);
    const QByteArray count = QByteArray::number(records.size());

    PGconn* connection = healthy(borrow());
    auto finish = [&](Outcome outcome) {
        if (outcome != Outcome::Stored) {
            exec(connection, "rollback");
        }
        giveBack(connection);
        return outcome;
    };
    if (!exec(connection, "begin")) {
        return finish(Outcome::Failed);
    }
    const char* values[] = {fingerprint.constData(), digest.constData(), count.constData()};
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
    if (Result(PQexec(connection,
                      "copy log_feed (token_fingerprint, entity_id, action_type, created_on, upload_id) from stdin"))
            .status() != PGRES_COPY_IN) {
        return finish(Outcome::Failed);
    }
    std::string data;
    data.reserve(static_cast<std::size_t>(records.size()) * 64);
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
        data += '\n';
    }
    if (PQputCopyData(connection, data.data(), static_cast<int>(data.size())) != 1 ||
        PQputCopyEnd(connection, nullptr) != 1) {
        return finish(Outcome::Failed);
    }
    bool copied = true;
    while (PGresult* result = PQgetResult(connection)) {
        copied = copied && PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    if (!copied || !exec(connection, "commit")) {
        return finish(Outcome::Failed);
    }
    return finish(Outcome::Stored);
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
    if (result.status() == PGRES_TUPLES_OK && PQntuples(result.get()) == 1 && !PQgetisnull(result.get(), 0, 0)) {
        version = QByteArray(PQgetvalue(result.get(), 0, 0)).toInt();
    }
    giveBack(connection);
    return version;
}

}  // namespace kivo::service
