#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

#include <QList>
#include <QString>

namespace kivo {

// The query service for perfumers.
class PerfumerManager : public QueryServiceOf<PerfumerManager> {
public:
    // The perfumer with this id; null when absent.
    PerfumerPtr findPerfumer(qint64 perfumerId);
    // The perfumers whose name contains `term` (upper-cased; "%" and "_" keep
    // their LIKE meaning), in row order.
    QList<PerfumerPtr> findPerfumersForSearchTerm(const QString& term);
};

}  // namespace kivo
