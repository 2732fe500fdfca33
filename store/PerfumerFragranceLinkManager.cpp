/*
 * Reads the table that joins perfumers to fragrances, by pair or by either side, and can empty it.
 * Each query has its own slot in the class's statement cache, and a row becomes a record through a
 * column layout.
 */
#include "store/PerfumerFragranceLinkManager.h"

#include "store/RowLayout.h"

namespace kivo {

namespace {

// Each SQL text needs its own number here, since the slot picks the cached statement.
enum Slot { kFind, kForFragrance, kForPerfumer, kDeleteAll };

using Link = PerfumerFragranceLink;

// A whole row of the link table: perfumer_id, fragrance_id, last_modified.
const RowLayout<Link> kLinkRow{&Link::perfumerId, &Link::fragranceId, &Link::lastModifiedOn};

}  // namespace

PerfumerFragranceLinkPtr PerfumerFragranceLinkManager::find(qint64 fragranceId, qint64 perfumerId)
{
    Statement st = statement(kFind,
                             "select last_modified from perfumer_fragrance_link where fragrance_id = ? and "
                             "perfumer_id = ?");
    st.bindInt32(1, fragranceId);
    st.bindInt32(2, perfumerId);
    // Only the date is read back; both ids come from the arguments. Should several rows match, the
    // last one wins.
    return RowLayout<Link>{&Link::lastModifiedOn}.readLast(
        st, knownRecord(&Link::fragranceId, fragranceId, &Link::perfumerId, perfumerId));
}

QList<PerfumerFragranceLinkPtr> PerfumerFragranceLinkManager::findForFragrance(const Fragrance& fragrance)
{
    return rowsFor(kForFragrance, "select * from perfumer_fragrance_link where fragrance_id = ?", fragrance.fragranceId,
                   kLinkRow);
}

QList<PerfumerFragranceLinkPtr> PerfumerFragranceLinkManager::findForPerfumer(const Perfumer& perfumer)
{
    return rowsFor(kForPerfumer, "select * from perfumer_fragrance_link where perfumer_id = ?", perfumer.perfumerId,
                   kLinkRow);
}

void PerfumerFragranceLinkManager::deleteAll()
{
    execute(kDeleteAll, "delete from perfumer_fragrance_link");
}

}  // namespace kivo
