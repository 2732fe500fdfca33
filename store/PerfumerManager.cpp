/*
 * Finds perfumers by id or by part of their name, each query in its own statement slot.
 */
#include "store/PerfumerManager.h"

#include "store/RowLayout.h"

namespace kivo {

namespace {
enum Slot { kFind, kSearch };
}

PerfumerPtr PerfumerManager::findPerfumer(qint64 perfumerId)
{
    return lookup(kFind, "select name, last_modified from perfumer where id = ?", &Perfumer::perfumerId, perfumerId,
                  {&Perfumer::perfumerName, &Perfumer::lastModifiedOn});
}

QList<PerfumerPtr> PerfumerManager::findPerfumersForSearchTerm(const QString& term)
{
    // Both sides are upper-cased: "rose" is bound as "%ROSE%". An empty term gives "%%", which
    // matches every non-null name.
    return rowsFor(kSearch, "select * from perfumer where upper(name) like ?001", containing(term.toUpper()),
                   RowLayout<Perfumer>{&Perfumer::perfumerId, &Perfumer::perfumerName, &Perfumer::lastModifiedOn});
}

}  // namespace kivo
