#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

#include <QList>

namespace kivo {

// The query service for the links between fragrances and accords.
class AccordFragranceLinkManager : public QueryServiceOf<AccordFragranceLinkManager> {
public:
    // The link of one fragrance, accord and accord type; null when absent.
    AccordFragranceLinkPtr find(qint64 fragranceId, qint64 accordId, qint64 accordTypeId);
    // The accord links of a fragrance, in row order.
    QList<AccordFragranceLinkPtr> findForFragrance(const Fragrance& fragrance);
    // The fragrance links of an accord, in row order.
    QList<AccordFragranceLinkPtr> findForAccord(const Accord& accord);
    // The links of one accord type, in row order.
    QList<AccordFragranceLinkPtr> findAccordType(const AccordType& accordType);
    // Deletes every link.
    void deleteAll();
};

}  // namespace kivo
