#include "store/PyramidFragranceLinkManager.h"

namespace kivo {

namespace {

enum Slot { kForFragrance, kForPyramid, kForPyramidType, kDeleteAll };

using LinkField = qint64 PyramidFragranceLink::*;

// Rows of two ids (into `first` and `second`), dominant, impressions,
// last_modified, note_consolidated_id; the id the query selected on is not
// read back but set from `value` into `known`.
QList<PyramidFragranceLinkPtr> linksFromRows(Statement& st, LinkField known, qint64 value, LinkField first,
                                             LinkField second)
{
    QList<PyramidFragranceLinkPtr> result;
    while (st.step()) {
        auto link = std::make_shared<PyramidFragranceLink>();
        (*link).*known = value;
        (*link).*first = st.columnInt(0);
        (*link).*second = st.columnInt(1);
        link->dominant = st.columnFlag(2);
        link->impressions = st.columnFlag(3);
        link->lastModifiedOn = st.columnDate(4);
        link->noteConsolidatedId = st.columnInt(5);
        result.append(std::move(link));
    }
    return result;
}

}  // namespace

StatementCache PyramidFragranceLinkManager::cache_;

PyramidFragranceLinkManager::PyramidFragranceLinkManager() : QueryService(cache_) {}

QList<PyramidFragranceLinkPtr> PyramidFragranceLinkManager::findForFragrance(const Fragrance& fragrance)
{
    Statement st = statement(kForFragrance,
                             "select pyramid_id, pyramid_type_id, dominant, impressions, last_modified, "
                             "note_consolidated_id from pyramid_fragrance_link where fragrance_id = ?");
    st.bindInt(1, fragrance.fragranceId);
    return linksFromRows(st, &PyramidFragranceLink::fragranceId, fragrance.fragranceId,
                         &PyramidFragranceLink::pyramidId, &PyramidFragranceLink::pyramidTypeId);
}

QList<PyramidFragranceLinkPtr> PyramidFragranceLinkManager::findForPyramid(const Pyramid& pyramid)
{
    Statement st = statement(kForPyramid,
                             "select fragrance_id, pyramid_type_id, dominant, impressions, last_modified, "
                             "note_consolidated_id from pyramid_fragrance_link where pyramid_id = ?");
    st.bindInt(1, pyramid.pyramidId);
    return linksFromRows(st, &PyramidFragranceLink::pyramidId, pyramid.pyramidId, &PyramidFragranceLink::fragranceId,
                         &PyramidFragranceLink::pyramidTypeId);
}

QList<PyramidFragranceLinkPtr> PyramidFragranceLinkManager::findForPyramidType(const PyramidType& pyramidType)
{
    // Selects the links on the given level, as the operation's name says, and
    // fills the level from the argument (matching a level against pyramid ids
    // would mix unrelated numbers).
    Statement st = statement(kForPyramidType,
                             "select fragrance_id, pyramid_id, dominant, impressions, last_modified, "
                             "note_consolidated_id from pyramid_fragrance_link where pyramid_type_id = ?");
    st.bindInt(1, pyramidType.pyramidTypeId);
    return linksFromRows(st, &PyramidFragranceLink::pyramidTypeId, pyramidType.pyramidTypeId,
                         &PyramidFragranceLink::fragranceId, &PyramidFragranceLink::pyramidId);
}

void PyramidFragranceLinkManager::deleteAll()
{
    Statement st = statement(kDeleteAll, "delete from pyramid_fragrance_link");
    st.step();
}

}  // namespace kivo
