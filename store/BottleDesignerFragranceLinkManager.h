#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

#include <QList>

namespace kivo {

// The query service for the links between fragrances and bottle designers.
class BottleDesignerFragranceLinkManager : public QueryServiceOf<BottleDesignerFragranceLinkManager> {
public:
    // The link of one fragrance and one designer; null when absent.
    BottleDesignerFragranceLinkPtr find(qint64 fragranceId, qint64 bottleDesignerId);
    // The designer links of a fragrance, in row order.
    QList<BottleDesignerFragranceLinkPtr> findByFragrance(const Fragrance& fragrance);
    // The fragrance links of a designer, in row order.
    QList<BottleDesignerFragranceLinkPtr> findByBottleDesigner(const BottleDesigner& bottleDesigner);
    // Deletes every link.
    void deleteAll();
};

}  // namespace kivo
