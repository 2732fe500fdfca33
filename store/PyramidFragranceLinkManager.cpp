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
    return rowsFor(kForFragrance,
                   "select pyramid_id, pyramid_type_id, dominant, impressions, last_modified, "
                   "note_consolidated_id from pyramid_fragrance_link where fragrance_id = ?",
                   fragrance.fragranceId, linkRow(&Link::pyramidId, &Link::pyramidTypeId),
                   knownRecord(&Link::fragranceId, fragrance.fragranceId));
}

QList<PyramidFragranceLinkPtr> PyramidFragranceLinkManager::findForPyramid(const Pyramid& pyramid)
{
    return rowsFor(kForPyramid,
                   "select fragrance_id, pyramid_type_id, dominant, impressions, last_modified, "
                   "note_consolidated_id from pyramid_fragrance_link where pyramid_id = ?",
                   pyramid.pyramidId, linkRow(&Link::fragranceId, &Link::pyramidTypeId),
                   knownRecord(&Link::pyramidId, pyramid.pyramidId));
}

QList<PyramidFragranceLinkPtr> PyramidFragranceLinkManager::findForPyramidType(const PyramidType& pyramidType)
{
    // Selects the links on the given level, as the operation's name says, and
    // fills the level from the argument (matching a level against pyramid ids
    // would mix unrelated numbers).
    return rowsFor(kForPyramidType,
                   "select fragrance_id, pyramid_id, dominant, impressions, last_modified, "
                   "note_consolidated_id from pyramid_fragrance_link where pyramid_type_id = ?",
                   pyramidType.pyramidTypeId, linkRow(&Link::fragranceId, &Link::pyramidId),
                   knownRecord(&Link::pyramidTypeId, pyramidType.pyramidTypeId));
}

void PyramidFragranceLinkManager::deleteAll()
{
    execute(kDeleteAll, "delete from pyramid_fragrance_link");
}

}  // namespace kivo
