#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

#include <QList>

namespace kivo {

// The query service for the links between fragrances and perfumers.
class PerfumerFragranceLinkManager : public QueryServiceOf<PerfumerFragranceLinkManager> {
public:
    // The link of one fragrance and one perfumer; null when absent.
    PerfumerFragranceLinkPtr find(qint64 fragranceId, qint64 perfumerId);
    // The perfumer links of a fragrance, in row order.
    QList<PerfumerFragranceLinkPtr> findForFragrance(const Fragrance& fragrance);
    // The fragrance links of a perfumer, in row order.
    QList<PerfumerFragranceLinkPtr> findForPerfumer(const Perfumer& perfumer);
    // Deletes every link.
    void deleteAll();
};

}  // namespace kivo
