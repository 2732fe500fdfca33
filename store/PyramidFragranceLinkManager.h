#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

#include <QList>

namespace kivo {

// The query service for the links between fragrances and pyramid notes.
class PyramidFragranceLinkManager : public QueryServiceOf<PyramidFragranceLinkManager> {
public:
    // The pyramid links of a fragrance, in row order.
    QList<PyramidFragranceLinkPtr> findForFragrance(const Fragrance& fragrance);
    // The fragrance links of a pyramid note, in row order.
    QList<PyramidFragranceLinkPtr> findForPyramid(const Pyramid& pyramid);
    // The links on one pyramid level (top, middle, bottom), in row order.
    QList<PyramidFragranceLinkPtr> findForPyramidType(const PyramidType& pyramidType);
    // Deletes every link.
    void deleteAll();
};

}  // namespace kivo
