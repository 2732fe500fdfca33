#include "store/PerfumerManager.h"

#include "store/RowLayout.h"

namespace kivo {

namespace {
enum Slot { kFind, kSearch };
}

StatementCache PerfumerManager::cache_;

PerfumerManager::PerfumerManager() : QueryService(cache_) {}

PerfumerPtr PerfumerManager::findPerfumer(qint64 perfumerId)
{
    Statement st = statement(kFind, "select name, last_modified from perfumer where id = ?");
    st.bindInt32(1, perfumerId);
    return RowLayout<Perfumer>{&Perfumer::perfumerName, &Perfumer::lastModifiedOn}.readLast(
        st, knownRecord(&Perfumer::perfumerId, perfumerId));
}

QList<PerfumerPtr> PerfumerManager::findPerfumersForSearchTerm(const QString& term)
{
    Statement st = statement(kSearch, "select * from perfumer where upper(name) like ?001");
    st.bindText(1, QStringLiteral("%") + term.toUpper() + QStringLiteral("%"));
    return RowLayout<Perfumer>{&Perfumer::perfumerId, &Perfumer::perfumerName, &Perfumer::lastModifiedOn}.readAll(st);
}

}  // namespace kivo
