#include "store/SearchIndex.h"

#include "store/FragranceManager.h"
#include "store/SearchIndexStamp.h"

#include "platform/core/Logging.h"

#include <QFile>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstdio>
#include <string>
#include <vector>

namespace kivo {

namespace {

// Bumped whenever the index file's layout changes, so an older file is built again.
constexpr const char* kLayout = "kivo-search-4";

// The tables whose ids the index stands for by rowid.
constexpr const char* kRowidTables[] = {"fragrance", "brand", "consolidated_brand", "note_consolidated"};

// The lists the index keeps in order: a family's and a style's. Each is read
// at build time with the kiosk's own statement, to keep its order (ties in
// priority and name included), for every id that has a list.
struct KeptList {
    const char* table;  // "<table>_order" and "<table>_size" in the index
    const char* idsSql;
    const char* listSql;
};
const KeptList kKeptLists[] = {
    {"family", "select distinct family_id from family_recommendation", FragranceManager::kFamilyListSql},
    {"style", "select distinct style_id from style_recommendation", FragranceManager::kStyleListSql},
};

// The build, in the index file. The catalogue's rows are first copied to
// temporary tables, so the catalogue file is read (and its readers' lock
// held) only for that copy. Places are 1-based and dense in each order; ties
// in a name go by id. The searched texts are kept beside the places, so a
// search applies its LIKE without reading the catalogue's rows.
constexpr const char* kCopySql =
    "pragma journal_mode = off;"
    "pragma temp_store = file;"
    "create temp table src as select id, name, fr_name, nl_name, de_name, eng_search, brand_search"
    " from cat.fragrance;"
    "create temp table brand_src as select id, name, eng_search, consolidated_brand_id from cat.brand;"
    "create temp table group_src as select id, name from cat.consolidated_brand;"
    "create temp table note_src as select id, name, fr_name, nl_name, de_name from cat.note_consolidated;";
#define KIVO_ORDERED_TEXT(order)                                                                                 \
    "create virtual table fragrance_text_" order " using fts5(eng_search, brand_search, tokenize = 'trigram',"  \
    " content = '', detail = 'none');"                                                                          \
    "insert into fragrance_text_" order "(rowid, eng_search, brand_search) select " order ", eng_search,"       \
    " brand_search from fragrance_rank;"                                                                        \
    "insert into fragrance_text_" order "(fragrance_text_" order ") values ('optimize');"
constexpr const char* kBuildSql =
    "pragma synchronous = full;"
    "begin;"
    "create table meta(key text primary key, value blob);"
    "create table fragrance_rank(id integer primary key, base integer, fr integer, nl integer, de integer,"
    " eng_search, brand_search);"
    "insert into fragrance_rank select id, row_number() over (order by name, id),"
    " row_number() over (order by fr_name, id), row_number() over (order by nl_name, id),"
    " row_number() over (order by de_name, id), eng_search, brand_search from temp.src order by id;"
    "create index rank_base on fragrance_rank(base);"
    "create index rank_fr on fragrance_rank(fr);"
    "create index rank_nl on fragrance_rank(nl);"
    "create index rank_de on fragrance_rank(de);"
    // One trigram index per name order, each row under its place in that
    // order: the candidates of a term come in the search's order, so a page
    // stops after its last row rather than sorting every candidate.
    KIVO_ORDERED_TEXT("base") KIVO_ORDERED_TEXT("fr") KIVO_ORDERED_TEXT("nl") KIVO_ORDERED_TEXT("de")
    "create virtual table brand_text using fts5(eng_search, tokenize = 'trigram', content = '', detail = 'none');"
    "insert into brand_text(rowid, eng_search) select id, eng_search from temp.brand_src;"
    "insert into brand_text(brand_text) values ('optimize');"
    "create table brand_rank(id integer primary key, place integer, eng_search, grp integer);"
    "insert into brand_rank select id, row_number() over (order by name, id), eng_search, consolidated_brand_id"
    " from temp.brand_src order by id;"
    "create index brand_place on brand_rank(place);"
    "create index brand_group on brand_rank(grp);"
    "create table group_rank(id integer primary key, place integer);"
    "insert into group_rank select id, row_number() over (order by name, id) from temp.group_src order by id;"
    "create index group_place on group_rank(place);"
    "create virtual table note_text using fts5(name, fr_name, nl_name, de_name, tokenize = 'trigram',"
    " content = '', detail = 'column');"
    "insert into note_text(rowid, name, fr_name, nl_name, de_name) select id, name, fr_name, nl_name, de_name"
    " from temp.note_src;"
    "create table note_rank(id integer primary key, base integer, fr integer, nl integer, de integer,"
    " name, fr_name, nl_name, de_name);"
    "insert into note_rank select id, row_number() over (order by name, id),"
    " row_number() over (order by fr_name, id), row_number() over (order by nl_name, id),"
    " row_number() over (order by de_name, id), name, fr_name, nl_name, de_name from temp.note_src order by id;"
    "create index note_base on note_rank(base);"
    "create index note_fr on note_rank(fr);"
    "create index note_nl on note_rank(nl);"
    "create index note_de on note_rank(de);"
    "create table family_order(list_id integer, place integer, fragrance_id integer,"
    " primary key (list_id, place)) without rowid;"
    "create table family_size(list_id integer primary key, size integer);"
    "create table style_order(list_id integer, place integer, fragrance_id integer,"
    " primary key (list_id, place)) without rowid;"
    "create table style_size(list_id integer primary key, size integer);";
#undef KIVO_ORDERED_TEXT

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

// Whether `table`'s id is its rowid, which the index's ids stand for.
bool idIsRowid(sqlite3* catalogue, const char* table)
{
    sqlite3_stmt* st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(catalogue, "select pk, type from pragma_table_info(?1) where name = 'id'", -1, &st,
                           nullptr) == SQLITE_OK &&
        sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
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

// One place of a kept list: the list's id, the place (1-based), the fragrance.
struct ListPlace {
    sqlite3_int64 list;
    sqlite3_int64 place;
    sqlite3_int64 fragrance;
};

// Every list of `kept`, read with the kiosk's own statement so that each
// keeps its order. False when a list cannot be read.
bool readKeptLists(sqlite3* catalogue, const KeptList& kept, std::vector<ListPlace>& out)
{
    std::vector<sqlite3_int64> lists;
    sqlite3_stmt* ids = nullptr;
    bool ok = sqlite3_prepare_v2(catalogue, kept.idsSql, -1, &ids, nullptr) == SQLITE_OK;
    int result = SQLITE_DONE;
    while (ok && (result = sqlite3_step(ids)) == SQLITE_ROW) {
        // Ids are bound as 32-bit integers by the kiosk: a list is kept under
        // the id it is asked for by.
        lists.push_back(sqlite3_column_int(ids, 0));
    }
    sqlite3_finalize(ids);
    ok = ok && result == SQLITE_DONE;
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    sqlite3_stmt* list = nullptr;
    ok = ok && sqlite3_prepare_v2(catalogue, kept.listSql, -1, &list, nullptr) == SQLITE_OK;
    for (const sqlite3_int64 id : lists) {
        if (!ok) {
            break;
        }
        sqlite3_reset(list);
        sqlite3_bind_int(list, 1, static_cast<int>(id));
        sqlite3_int64 place = 0;
        while ((result = sqlite3_step(list)) == SQLITE_ROW) {
            out.push_back({id, ++place, sqlite3_column_int(list, 0)});
        }
        ok = result == SQLITE_DONE;
    }
    sqlite3_finalize(list);
    return ok;
}

// Every kept list, one vector per entry of kKeptLists. False when one
// cannot be read.
bool readAllKeptLists(const QString& cataloguePath, const std::atomic<bool>& cancel,
                      std::vector<std::vector<ListPlace>>& out)
{
    Connection catalogue(cataloguePath, SQLITE_OPEN_READONLY);
    if (catalogue.db == nullptr) {
        return false;
    }
    sqlite3_progress_handler(catalogue.db, 1000, cancelled, const_cast<std::atomic<bool>*>(&cancel));
    out.assign(std::size(kKeptLists), {});
    for (size_t i = 0; i < std::size(kKeptLists); ++i) {
        if (!readKeptLists(catalogue.db, kKeptLists[i], out[i])) {
            return false;
        }
    }
    return true;
}

// Writes the lists of `kept` into the index being built.
bool writeKeptLists(sqlite3* index, const KeptList& kept, const std::vector<ListPlace>& places)
{
    const std::string table = kept.table;
    const std::string insertSql = "insert into " + table + "_order values (?1, ?2, ?3)";
    sqlite3_stmt* insert = nullptr;
    bool ok = sqlite3_prepare_v2(index, insertSql.c_str(), -1, &insert, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < places.size(); ++i) {
        sqlite3_reset(insert);
        sqlite3_bind_int64(insert, 1, places[i].list);
        sqlite3_bind_int64(insert, 2, places[i].place);
        sqlite3_bind_int64(insert, 3, places[i].fragrance);
        ok = sqlite3_step(insert) == SQLITE_DONE;
    }
    sqlite3_finalize(insert);
    const std::string sizeSql =
        "insert into " + table + "_size select list_id, count(*) from " + table + "_order group by list_id";
    return ok && sqlite3_exec(index, sizeSql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool build(const QString& cataloguePath, const QString& indexPath, const QByteArray& digest,
           const QByteArray& identity, const std::atomic<bool>& cancel)
{
    std::vector<std::vector<ListPlace>> lists;
    if (!readAllKeptLists(cataloguePath, cancel, lists)) {
        return false;
    }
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
        for (size_t i = 0; ok && i < lists.size(); ++i) {
            ok = writeKeptLists(index.db, kKeptLists[i], lists[i]);
        }
        ok = ok && SearchIndexStamp::write(index.db, digest, identity);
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
        if (ensure(cataloguePath, indexPath, cancel_) == Check::Failed) {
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

SearchIndex::Check SearchIndex::ensure(const QString& cataloguePath, const QString& indexPath,
                                      const std::atomic<bool>& cancel)
{
    // The same catalogue file, unwritten since its index was stamped: the
    // index is current without reading a row.
    const SearchIndexStamp::Identity before = SearchIndexStamp::identityOf(cataloguePath, kLayout);
    const SearchIndexStamp::Stored stored = SearchIndexStamp::storedIn(indexPath);
    if (!before.key.isEmpty() && stored.identity == before.key) {
        return Check::Unchanged;
    }
    QByteArray digest;
    {
        Connection catalogue(cataloguePath, SQLITE_OPEN_READONLY);
        if (catalogue.db == nullptr ||
            !std::all_of(std::begin(kRowidTables), std::end(kRowidTables),
                         [&](const char* table) { return idIsRowid(catalogue.db, table); })) {
            return Check::Failed;
        }
        sqlite3_progress_handler(catalogue.db, 1000, cancelled, const_cast<std::atomic<bool>*>(&cancel));
        digest = SearchIndexStamp::digestOf(catalogue.db, kLayout);
    }
    if (digest.isEmpty() || cancel.load()) {
        return Check::Failed;
    }
    // The identity stands for the digest only when the file had been still
    // before it and did not change while it was read.
    const bool trusted = before.settled && SearchIndexStamp::identityOf(cataloguePath, kLayout).key == before.key;
    const QByteArray identity = trusted ? before.key : QByteArray();
    if (stored.digest == digest) {
        if (!identity.isEmpty()) {
            SearchIndexStamp::keepIdentity(indexPath, identity);
        }
        return Check::Confirmed;
    }
    return build(cataloguePath, indexPath, digest, identity, cancel) ? Check::Built : Check::Failed;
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
