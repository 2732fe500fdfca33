#include "store/SearchIndex.h"

#include "platform/core/Logging.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>

namespace kivo {

namespace {

// Bumped whenever the index file's layout changes, so an older file is built again.
constexpr const char* kLayout = "kivo-search-1";

// The columns the stamp and the index are made from, in the catalogue's
// fragrance table.
constexpr const char* kStampSql =
    "select id, name, fr_name, nl_name, de_name, eng_search, brand_search from fragrance order by id";

// The build, in the index file. The catalogue's rows are first copied to a
// temporary table, so the catalogue file is read (and its readers' lock held)
// only for that copy. Places are 1-based and dense in each order; ties in a
// name go by id.
constexpr const char* kCopySql =
    "pragma journal_mode = off;"
    "pragma temp_store = file;"
    "create temp table src as select id, name, fr_name, nl_name, de_name, eng_search, brand_search"
    " from cat.fragrance;";
constexpr const char* kBuildSql =
    "pragma synchronous = full;"
    "begin;"
    "create table meta(key text primary key, value blob);"
    "create virtual table fragrance_text using fts5(eng_search, brand_search, tokenize = 'trigram',"
    " content = '', detail = 'none');"
    "insert into fragrance_text(rowid, eng_search, brand_search) select id, eng_search, brand_search from temp.src;"
    "insert into fragrance_text(fragrance_text) values ('optimize');"
    "create table fragrance_rank(id integer primary key, base integer, fr integer, nl integer, de integer);"
    "insert into fragrance_rank select id, row_number() over (order by name, id),"
    " row_number() over (order by fr_name, id), row_number() over (order by nl_name, id),"
    " row_number() over (order by de_name, id) from temp.src order by id;"
    "create index rank_base on fragrance_rank(base);"
    "create index rank_fr on fragrance_rank(fr);"
    "create index rank_nl on fragrance_rank(nl);"
    "create index rank_de on fragrance_rank(de);";

// A connection that closes itself.
struct Connection {
    sqlite3* db = nullptr;
    Connection(const QString& path, int flags)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { sqlite3_close(db); }
};

// The stamp stored in an index file; empty when the file has none.
QByteArray storedStamp(const QString& indexPath)
{
    if (!QFile::exists(indexPath)) {
        return {};
    }
    Connection index(indexPath, SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    QByteArray stamp;
    if (index.db != nullptr &&
        sqlite3_prepare_v2(index.db, "select value from meta where key = 'stamp'", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        stamp = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
    }
    sqlite3_finalize(st);
    return stamp;
}

// Whether the fragrance table's id is its rowid, which the index's ids stand for.
bool idIsRowid(sqlite3* catalogue)
{
    sqlite3_stmt* st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(catalogue, "select pk, type from pragma_table_info('fragrance') where name = 'id'", -1,
                           &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        found = sqlite3_column_int(st, 0) == 1 && type != nullptr && sqlite3_stricmp(type, "integer") == 0;
    }
    sqlite3_finalize(st);
    return found;
}

int cancelled(void* flag)
{
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

bool build(const QString& cataloguePath, const QString& indexPath, const QByteArray& stamp,
           const std::atomic<bool>& cancel)
{
    const QString building = indexPath + QStringLiteral(".building");
    QFile::remove(building);
    bool ok = false;
    {
        Connection index(building, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (index.db == nullptr) {
            return false;
        }
        sqlite3_progress_handler(index.db, 1000, cancelled, const_cast<std::atomic<bool>*>(&cancel));
        sqlite3_stmt* attach = nullptr;
        ok = sqlite3_prepare_v2(index.db, "attach ?1 as cat", -1, &attach, nullptr) == SQLITE_OK;
        const QByteArray path = QFile::encodeName(cataloguePath);
        ok = ok && sqlite3_bind_text(attach, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
             sqlite3_step(attach) == SQLITE_DONE;
        sqlite3_finalize(attach);
        char* error = nullptr;
        ok = ok && sqlite3_exec(index.db, kCopySql, nullptr, nullptr, &error) == SQLITE_OK &&
             sqlite3_exec(index.db, "detach cat", nullptr, nullptr, &error) == SQLITE_OK &&
             sqlite3_exec(index.db, kBuildSql, nullptr, nullptr, &error) == SQLITE_OK;
        if (error != nullptr && !cancel.load()) {
            qCWarning(lcStore, "the search index could not be built: %s", error);
        }
        sqlite3_free(error);
        sqlite3_stmt* meta = nullptr;
        ok = ok && sqlite3_prepare_v2(index.db, "insert into meta values ('stamp', ?1)", -1, &meta, nullptr) == SQLITE_OK &&
             sqlite3_bind_blob(meta, 1, stamp.constData(), int(stamp.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
             sqlite3_step(meta) == SQLITE_DONE;
        sqlite3_finalize(meta);
        ok = ok && sqlite3_exec(index.db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // The finished file takes the index's name in one rename, so a reader
    // finds the old index, no index or the new one, never a part of one.
    ok = ok && std::rename(QFile::encodeName(building).constData(), QFile::encodeName(indexPath).constData()) == 0;
    if (!ok) {
        QFile::remove(building);
    }
    return ok;
}

}  // namespace

SearchIndex::~SearchIndex()
{
    stop();
}

QString SearchIndex::pathFor(const QString& cataloguePath)
{
    return cataloguePath + QStringLiteral("-search");
}

void SearchIndex::start(const QString& cataloguePath, const QString& indexPath,
                        std::function<bool(const QString&)> attach)
{
    stop();
    cancel_ = false;
    thread_ = std::thread([this, cataloguePath, indexPath, attach = std::move(attach)] {
        if (!ensure(cataloguePath, indexPath, cancel_)) {
            return;
        }
        // The caller of stop() may hold what `attach` needs, so it is tried
        // until it succeeds or the build is stopped, never waited for.
        while (!cancel_.load() && !attach(indexPath)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

void SearchIndex::stop()
{
    cancel_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool SearchIndex::ensure(const QString& cataloguePath, const QString& indexPath, const std::atomic<bool>& cancel)
{
    QByteArray stamp;
    {
        Connection catalogue(cataloguePath, SQLITE_OPEN_READONLY);
        if (catalogue.db == nullptr || !idIsRowid(catalogue.db)) {
            return false;
        }
        sqlite3_progress_handler(catalogue.db, 1000, cancelled, const_cast<std::atomic<bool>*>(&cancel));
        stamp = stampOf(catalogue.db);
    }
    if (stamp.isEmpty() || cancel.load()) {
        return false;
    }
    if (storedStamp(indexPath) == stamp) {
        return true;
    }
    return build(cataloguePath, indexPath, stamp, cancel);
}

QByteArray SearchIndex::stampOf(sqlite3* catalogue)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(catalogue, kStampSql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return {};
    }
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(QByteArrayView(kLayout));
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(st)) == SQLITE_ROW) {
        for (int column = 0; column < 7; ++column) {
            // The type and the length go in too, so NULL, "" and a moved
            // boundary between two texts all give other stamps.
            const int type = sqlite3_column_type(st, column);
            const auto* text = sqlite3_column_blob(st, column);
            const int bytes = sqlite3_column_bytes(st, column);
            const int head[2] = {type, bytes};
            digest.addData(QByteArrayView(reinterpret_cast<const char*>(head), sizeof head));
            if (bytes > 0) {
                digest.addData(QByteArrayView(static_cast<const char*>(text), bytes));
            }
        }
    }
    sqlite3_finalize(st);
    return result == SQLITE_DONE ? digest.result() : QByteArray();
}

QString SearchIndex::matchExpression(const QString& pattern)
{
    QStringList terms;
    QSet<QString> seen;
    const QList<uint> points = pattern.toUcs4();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= points.size(); ++i) {
        // A NUL cannot go into the query text; leaving its trigrams out
        // only widens the candidates.
        const bool wildcard = i == points.size() || points[i] == '%' || points[i] == '_' || points[i] == 0;
        if (!wildcard) {
            continue;
        }
        for (qsizetype at = runStart; at + 3 <= i; ++at) {
            QString trigram = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData() + at), 3);
            if (seen.contains(trigram)) {
                continue;
            }
            seen.insert(trigram);
            terms.append(QLatin1Char('"') + QString(trigram).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                         QLatin1Char('"'));
        }
        runStart = i + 1;
    }
    return terms.join(QStringLiteral(" AND "));
}

}  // namespace kivo
