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
    Statement st = statement(kSearch, "select * from perfumer where upper(name) like ?001");
    st.bindText(1, QStringLiteral("%") + term.toUpper() + QStringLiteral("%"));
    return RowLayout<Perfumer>{&Perfumer::perfumerId, &Perfumer::perfumerName, &Perfumer::lastModifiedOn}.readAll(st);
}

}  // namespace kivo
