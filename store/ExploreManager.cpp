#include "store/ExploreManager.h"

#include "platform/core/LanguageUtil.h"
#include "platform/core/Logging.h"
#include "store/FragranceManager.h"

#include <sqlite3.h>

#include <algorithm>

namespace kivo {

namespace {

const char* const kGroups[] = {
    "select * from fragrance where family_id in (7, 8)",
    "select * from fragrance where (family_id = 1 and (note_id = 3 or note_id = 4)) or family_id = 3 or (family_id = "
    "2 and sub_note_id != 'Y' and sub_note_id != 'Z') and gender_id != 2",
    "select * from fragrance where ((family_id = 1 and (note_id = 1 or note_id = 2)) or family_id = 13) and "
    "gender_id != 2",
    "select * from fragrance where family_id = 9 or family_id = 0 or (family_id = 2 and sub_note_id = 'Y' and "
    "(note_id = 1 or note_id = 2))",
    "select * from fragrance where sub_note_id = 'Z'",
    "select * from fragrance where family_id = 11 or sub_note_id = 1",
    "select * from fragrance where (family_id = 4 or family_id = 5) and sub_note_id != 90",
    "select f.* from fragrance f, brand b where b.celebrity = 1 and f.brand_id = b.id",
};
constexpr int kGroupCount = static_cast<int>(sizeof(kGroups) / sizeof(kGroups[0]));

// The stocked fragrances of the statement's rows, sorted by name without
// regard to case; an absent name sorts as empty text.
QList<FragrancePtr> stockedByName(Statement& st)
{
    const QString language = LanguageUtil::userLanguage();
    QList<FragrancePtr> kept;
    BrandManager::Lookup brands;
    while (st.step()) {
        FragrancePtr fragrance = FragranceManager::createFragrance(st, language, brands);
        if (fragrance->stocked) {
            kept.append(std::move(fragrance));
        }
    }
    std::stable_sort(kept.begin(), kept.end(), [](const FragrancePtr& a, const FragrancePtr& b) {
        return QString::compare(a->name, b->name, Qt::CaseInsensitive) < 0;
    });
    return kept;
}

enum class QueryCheck { DoesNotPrepare, Refused, Accepted };

// Lets a statement only read tables and call functions: pragmas,
// transactions, attaching files and every kind of change are denied while the
// text is checked.
int readOnlyAuthorizer(void*, int action, const char*, const char*, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

// Accepted when `sql` is exactly one statement that only reads: nothing but
// white space after it, it returns columns, SQLite counts it as read-only,
// and it passes the read-only authorizer.
QueryCheck checkQuery(sqlite3* db, const QByteArray& sql)
{
    if (db == nullptr) {
        return QueryCheck::DoesNotPrepare;
    }
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    sqlite3_set_authorizer(db, readOnlyAuthorizer, nullptr);
    const int rc = sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &st, &tail);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    if (rc == SQLITE_AUTH) {
        sqlite3_finalize(st);
        return QueryCheck::Refused;
    }
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        return QueryCheck::DoesNotPrepare;
    }
    if (st == nullptr) {
        return QueryCheck::Refused;  // no statement at all: empty text or a comment
    }
    const bool readOnly = sqlite3_stmt_readonly(st) != 0 && sqlite3_column_count(st) > 0;
    const QByteArray rest = QByteArray(tail).trimmed();
    sqlite3_finalize(st);
    return readOnly && rest.isEmpty() ? QueryCheck::Accepted : QueryCheck::Refused;
}

}  // namespace

QList<FragrancePtr> ExploreManager::findFragrancesUsingQuery(const QString& query, const QString& /*language*/)
{
    // The text comes from the configuration: running it is the point, but it
    // must never change the catalogue, so only a single read-only statement
    // is run.
    DatabaseHelper::Lock guard = DatabaseHelper::lock();
    const QByteArray sql = query.toUtf8();
    switch (checkQuery(DatabaseHelper::sharedInstance().database(), sql)) {
    case QueryCheck::DoesNotPrepare:
        return {};
    case QueryCheck::Refused:
        qCWarning(lcStore, "explore query refused, not a single read-only statement: %s", sql.constData());
        return {};
    case QueryCheck::Accepted:
        break;
    }
    Statement st(query);
    return stockedByName(st);
}

QList<FragrancePtr> ExploreManager::findFragrancesForSearchType(int searchType, const QString& /*language*/)
{
    if (searchType < 0 || searchType >= kGroupCount) {
        return {};
    }
    Statement st = statement(searchType, kGroups[searchType]);
    return stockedByName(st);
}

}  // namespace kivo
