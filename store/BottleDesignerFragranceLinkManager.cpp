#include "store/BottleDesignerFragranceLinkManager.h"

namespace kivo {

namespace {

enum Slot { kFind, kByFragrance, kByDesigner, kDeleteAll };

// Rows of the link table by position: fragrance_id, bottle_designer_id, last_modified.
QList<BottleDesignerFragranceLinkPtr> linksFromRows(Statement& st)
{
    QList<BottleDesignerFragranceLinkPtr> result;
    while (st.step()) {
        auto link = std::make_shared<BottleDesignerFragranceLink>();
        link->fragranceId = st.columnInt(0);
        link->bottleDesignerId = st.columnInt(1);
        link->lastModifiedOn = st.columnDate(2);
        result.append(std::move(link));
    }
    return result;
}

}  // namespace

StatementCache BottleDesignerFragranceLinkManager::cache_;

BottleDesignerFragranceLinkManager::BottleDesignerFragranceLinkManager() : QueryService(cache_) {}

BottleDesignerFragranceLinkPtr BottleDesignerFragranceLinkManager::find(qint64 fragranceId, qint64 bottleDesignerId)
{
    Statement st = statement(kFind,
                             "select last_modified from bottle_designer_fragrance_link where fragrance_id = ? and "
                             "bottle_designer_id = ?");
    st.bindInt(1, fragranceId);
    st.bindInt(2, bottleDesignerId);
    BottleDesignerFragranceLinkPtr found;
    while (st.step()) {
        found = std::make_shared<BottleDesignerFragranceLink>();
        found->fragranceId = fragranceId;
        found->bottleDesignerId = bottleDesignerId;
        found->lastModifiedOn = st.columnDate(0);
    }
    return found;
}

QList<BottleDesignerFragranceLinkPtr> BottleDesignerFragranceLinkManager::findByFragrance(const Fragrance& fragrance)
{
    Statement st = statement(kByFragrance, "select * from bottle_designer_fragrance_link where fragrance_id = ?");
    st.bindInt(1, fragrance.fragranceId);
    return linksFromRows(st);
}

QList<BottleDesignerFragranceLinkPtr> BottleDesignerFragranceLinkManager::findByBottleDesigner(
    const BottleDesigner& bottleDesigner)
{
    Statement st = statement(kByDesigner, "select * from bottle_designer_fragrance_link where bottle_designer_id = ?");
    st.bindInt(1, bottleDesigner.bottleDesignerId);
    return linksFromRows(st);
}

void BottleDesignerFragranceLinkManager::deleteAll()
{
    Statement st = statement(kDeleteAll, "delete from bottle_designer_fragrance_link");
    st.step();
}

}  // namespace kivo
