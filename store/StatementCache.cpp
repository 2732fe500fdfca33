#include "store/StatementCache.h"

#include "store/DatabaseHelper.h"

#include <sqlite3.h>

namespace kivo {

StatementCache::~StatementCache()
{
    // Runs at process exit, when the database lock may already be gone and a
    // background pass may still be stepping one of these statements: they are
    // left to the end of the process rather than finalized under its feet.
}

void StatementCache::closeAll()
{
    DatabaseHelper::Lock guard = DatabaseHelper::lock();
    for (auto it = slots_.begin(); it != slots_.end();) {
        if (it->uses > 0) {
            it->dropWhenUnused = true;
            ++it;
        } else {
            sqlite3_finalize(it->statement);
            it = slots_.erase(it);
        }
    }
}

void StatementCache::close(int slot)
{
    DatabaseHelper::Lock guard = DatabaseHelper::lock();
    auto it = slots_.find(slot);
    if (it == slots_.end()) {
        return;
    }
    if (it->uses > 0) {
        it->dropWhenUnused = true;
    } else {
        sqlite3_finalize(it->statement);
        slots_.erase(it);
    }
}

}  // namespace kivo
