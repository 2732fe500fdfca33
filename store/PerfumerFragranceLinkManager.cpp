#include "store/PerfumerFragranceLinkManager.h"

namespace kivo {

namespace {

enum Slot { kFind, kForFragrance, kForPerfumer, kDeleteAll };

// Rows of the link table by position: perfumer_id, fragrance_id, last_modified.
QList<PerfumerFragranceLinkPtr> linksFromRows(Statement& st)
{
    QList<PerfumerFragranceLinkPtr> result;
    while (st.step()) {
        auto link = std::make_shared<PerfumerFragranceLink>();
        link->perfumerId = st.columnInt(0);
        link->fragranceId = st.columnInt(1);
        link->lastModifiedOn = st.columnDate(2);
        result.append(std::move(link));
    }
    return result;
}

}  // namespace

StatementCache PerfumerFragranceLinkManager::cache_;

PerfumerFragranceLinkManager::PerfumerFragranceLinkManager() : QueryService(cache_) {}

PerfumerFragranceLinkPtr PerfumerFragranceLinkManager::find(qint64 fragranceId, qint64 perfumerId)
{
    Statement st = statement(kFind,
                             "select last_modified from perfumer_fragrance_link where fragrance_id = ? and "
                             "perfumer_id = ?");
    st.bindInt(1, fragranceId);
    st.bindInt(2, perfumerId);
    PerfumerFragranceLinkPtr found;
    while (st.step()) {
        found = std::make_shared<PerfumerFragranceLink>();
        found->fragranceId = fragranceId;
        found->perfumerId = perfumerId;
        found->lastModifiedOn = st.columnDate(0);
    }
    return found;
}

QList<PerfumerFragranceLinkPtr> PerfumerFragranceLinkManager::findForFragrance(const Fragrance& fragrance)
{
    Statement st = statement(kForFragrance, "select * from perfumer_fragrance_link where fragrance_id = ?");
    st.bindInt(1, fragrance.fragranceId);
    return linksFromRows(st);
}

QList<PerfumerFragranceLinkPtr> PerfumerFragranceLinkManager::findForPerfumer(const Perfumer& perfumer)
{
    Statement st = statement(kForPerfumer, "select * from perfumer_fragrance_link where perfumer_id = ?");
    st.bindInt(1, perfumer.perfumerId);
    return linksFromRows(st);
}

void PerfumerFragranceLinkManager::deleteAll()
{
    Statement st = statement(kDeleteAll, "delete from perfumer_fragrance_link");
    st.step();
}

}  // namespace kivo
