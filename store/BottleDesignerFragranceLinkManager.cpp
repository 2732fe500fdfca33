/*
 * Reads and clears the table that ties fragrances to bottle designers. One link is found by both
 * its ids, and a list by either of them; the lists share the row layout kLinkRow.
 */
#include "store/BottleDesignerFragranceLinkManager.h"

#include "store/RowLayout.h"

namespace kivo {

namespace {

enum Slot { kFind, kByFragrance, kByDesigner, kDeleteAll };

using Link = BottleDesignerFragranceLink;

// A whole row of the link table: fragrance_id, bottle_designer_id, last_modified.
const RowLayout<Link> kLinkRow{&Link::fragranceId, &Link::bottleDesignerId, &Link::lastModifiedOn};

}  // namespace

BottleDesignerFragranceLinkPtr BottleDesignerFragranceLinkManager::find(qint64 fragranceId, qint64 bottleDesignerId)
{
    // Only last_modified is fetched, as the caller already has both ids; knownRecord() adds them
    // to the result.
    Statement st = statement(kFind,
                             "select last_modified from bottle_designer_fragrance_link where fragrance_id = ? and "
                             "bottle_designer_id = ?");
    st.bindInt32(1, fragranceId);
    st.bindInt32(2, bottleDesignerId);
    return RowLayout<Link>{&Link::lastModifiedOn}.readLast(
        st, knownRecord(&Link::fragranceId, fragranceId, &Link::bottleDesignerId, bottleDesignerId));
}

QList<BottleDesignerFragranceLinkPtr> BottleDesignerFragranceLinkManager::findByFragrance(const Fragrance& fragrance)
{
    // With "select *" the table's own column order must match kLinkRow, here and in the query by
    // designer. A column inserted before last_modified would shift the values.
    return rowsFor(kByFragrance, "select * from bottle_designer_fragrance_link where fragrance_id = ?",
                   fragrance.fragranceId, kLinkRow);
}

QList<BottleDesignerFragranceLinkPtr> BottleDesignerFragranceLinkManager::findByBottleDesigner(
    const BottleDesigner& bottleDesigner)
{
    return rowsFor(kByDesigner, "select * from bottle_designer_fragrance_link where bottle_designer_id = ?",
                   bottleDesigner.bottleDesignerId, kLinkRow);
}

void BottleDesignerFragranceLinkManager::deleteAll()
{
    // Removes the links only; fragrances and designers have no part in this statement.
    execute(kDeleteAll, "delete from bottle_designer_fragrance_link");
}

}  // namespace kivo
