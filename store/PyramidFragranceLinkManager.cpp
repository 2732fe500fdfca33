#include "store/PyramidFragranceLinkManager.h"

#include "store/RowLayout.h"

namespace kivo {

namespace {

enum Slot { kForFragrance, kForPyramid, kForPyramidType, kDeleteAll };

using Link = PyramidFragranceLink;

// Rows of two ids, then dominant, impressions, last_modified,
// note_consolidated_id; the id the query selected on is not read back but
// comes from the caller.
RowLayout<Link> linkRow(qint64 Link::*first, qint64 Link::*second)
{
    return {first, second, &Link::dominant, &Link::impressions, &Link::lastModifiedOn, &Link::noteConsolidatedId};
}

}  // namespace

QList<PyramidFragranceLinkPtr> PyramidFragranceLinkManager::findForFragrance(const Fragrance& fragrance)
{
    Statement st = statement(kForFragrance,
                             "select pyramid_id, pyramid_type_id, dominant, impressions, last_modified, "
                             "note_consolidated_id from pyramid_fragrance_link where fragrance_id = ?");
    st.bindInt32(1, fragrance.fragranceId);
    return linkRow(&Link::pyramidId, &Link::pyramidTypeId)
        .readAll(st, knownRecord(&Link::fragranceId, fragrance.fragranceId));
}

QList<PyramidFragranceLinkPtr> PyramidFragranceLinkManager::findForPyramid(const Pyramid& pyramid)
{
    Statement st = statement(kForPyramid,
                             "select fragrance_id, pyramid_type_id, dominant, impressions, last_modified, "
                             "note_consolidated_id from pyramid_fragrance_link where pyramid_id = ?");
    st.bindInt32(1, pyramid.pyramidId);
    return linkRow(&Link::fragranceId, &Link::pyramidTypeId)
        .readAll(st, knownRecord(&Link::pyramidId, pyramid.pyramidId));
}

QList<PyramidFragranceLinkPtr> PyramidFragranceLinkManager::findForPyramidType(const PyramidType& pyramidType)
{
    // Selects the links on the given level, as the operation's name says, and
    // fills the level from the argument (matching a level against pyramid ids
    // would mix unrelated numbers).
    Statement st = statement(kForPyramidType,
                             "select fragrance_id, pyramid_id, dominant, impressions, last_modified, "
                             "note_consolidated_id from pyramid_fragrance_link where pyramid_type_id = ?");
    st.bindInt32(1, pyramidType.pyramidTypeId);
    return linkRow(&Link::fragranceId, &Link::pyramidId)
        .readAll(st, knownRecord(&Link::pyramidTypeId, pyramidType.pyramidTypeId));
}

void PyramidFragranceLinkManager::deleteAll()
{
    execute(kDeleteAll, "delete from pyramid_fragrance_link");
}

}  // namespace kivo
