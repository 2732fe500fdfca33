/*
 * Checks the life of prepared statements kept in a cache that a whole class shares. A small
 * QueryService subclass runs one query through that cache, and the tests compare its rows with the
 * number of statements SQLite itself reports on the shared connection. Statements are expected to
 * be reused across instances, to go when an instance is destroyed or the connection closes, and to
 * outlast a query that is still stepping.
 */
#include "tests/support/TestSupport.h"

#include "platform/core/UserDefaults.h"
#include "store/DeviceManager.h"
#include "store/QueryService.h"

#include <sqlite3.h>

using namespace kivo;
using namespace kivo::test;

namespace {

// A query service with one cached statement over a small table.
class NameService : public QueryService {
public:
    NameService() : QueryService(cache_) {}

    QStringList names(const std::function<void()>& perRow = {})
    {
        QStringList result;
        Statement st = statement(0, "select name from t where id >= ?001 order by id");
        st.bindInt32(1, 1);
        while (st.step()) {
            result.append(st.columnText(0));
            if (perRow) {
                perRow();
            }
        }
        return result;
    }

private:
    static StatementCache cache_;
};
StatementCache NameService::cache_;

// Walks SQLite's own list of statements on the connection, so a statement counts whoever prepared
// it. The lock is held for the whole walk because another user of the connection could change the
// list.
int preparedStatements()
{
    DatabaseHelper::Lock guard = DatabaseHelper::lock();
    sqlite3* db = DatabaseHelper::sharedInstance().database();
    int count = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st != nullptr; st = sqlite3_next_stmt(db, st)) {
        ++count;
    }
    return count;
}

class StatementCacheTest : public ScratchEnvironment {
protected:
    void SetUp() override
    {
        ScratchEnvironment::SetUp();
        UserDefaults::standard().setObject(DeviceManager::kV3UpdateCompleteKey, QStringLiteral("done"));
        runSql(DatabaseHelper::databasePath(),
               QStringLiteral("CREATE TABLE t (id INTEGER, name TEXT); INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c');"));
    }
};

}  // namespace

TEST_F(StatementCacheTest, ClassWideCacheIsSharedAndDroppedByAnyDestruction)
{
    NameService a;
    EXPECT_EQ(a.names(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(preparedStatements(), 1);
    {
        NameService b;
        EXPECT_EQ(b.names().size(), 3);
        EXPECT_EQ(preparedStatements(), 1);  // b used a's statement
    }
    EXPECT_EQ(preparedStatements(), 0);  // b's destruction dropped the class's statements
    EXPECT_EQ(a.names().size(), 3);
    EXPECT_EQ(preparedStatements(), 1);

    DatabaseHelper::sharedInstance().closeDatabase();  // the shutdown notification drops them too
    EXPECT_EQ(preparedStatements(), 0);
}

TEST_F(StatementCacheTest, DroppingDuringAStepFinishesTheRunningQuery)
{
    // Building a record can create and destroy another service of the same
    // class; the statement being stepped must survive until its use ends.
    NameService outer;
    // The callback runs once per row, so an inner service is destroyed three times while outer is
    // still stepping. The drop takes effect only when outer's query ends, hence the count of 0
    // afterwards.
    const QStringList names = outer.names([] {
        NameService inner;
        EXPECT_EQ(inner.names().size(), 3);
    });
    EXPECT_EQ(names, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(preparedStatements(), 0);
    EXPECT_EQ(outer.names().size(), 3);
}

TEST_F(StatementCacheTest, FailedPrepareGivesNoRows)
{
    NameService service;
    runSql(DatabaseHelper::databasePath(), QStringLiteral("DROP TABLE t;"));
    // This service has prepared nothing yet; after the close its first query has to prepare
    // against a file without the table.
    DatabaseHelper::sharedInstance().closeDatabase();
    EXPECT_TRUE(service.names().isEmpty());
}
