#include "store/PerfumerManager.h"

namespace kivo {

namespace {
enum Slot { kFind, kSearch };
}

StatementCache PerfumerManager::cache_;

PerfumerManager::PerfumerManager() : QueryService(cache_) {}

PerfumerPtr PerfumerManager::findPerfumer(qint64 perfumerId)
{
    Statement st = statement(kFind, "select name, last_modified from perfumer where id = ?");
    st.bindInt(1, perfumerId);
    PerfumerPtr found;
    while (st.step()) {
        found = std::make_shared<Perfumer>();
        found->perfumerId = perfumerId;
        found->perfumerName = st.columnText(0);
        found->lastModifiedOn = st.columnDate(1);
    }
    return found;
}

QList<PerfumerPtr> PerfumerManager::findPerfumersForSearchTerm(const QString& term)
{
    Statement st = statement(kSearch, "select * from perfumer where upper(name) like ?001");
    st.bindText(1, QStringLiteral("%") + term.toUpper() + QStringLiteral("%"));
    QList<PerfumerPtr> result;
    while (st.step()) {
        auto perfumer = std::make_shared<Perfumer>();
        perfumer->perfumerId = st.columnInt(0);
        perfumer->perfumerName = st.columnText(1);
        perfumer->lastModifiedOn = st.columnDate(2);
        result.append(std::move(perfumer));
    }
    return result;
}

}  // namespace kivo
