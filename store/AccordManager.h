#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

#include <QList>
#include <QString>

namespace kivo {

// The query service for accords and the fragrances linked to them.
class AccordManager : public QueryServiceOf<AccordManager> {
public:
    // The accord with this id; null when absent.
    AccordPtr findAccord(qint64 accordId);
    // The accords whose name contains `term` (upper-cased; "%" and "_" keep
    // their LIKE meaning), by name.
    QList<AccordPtr> findAccordsForSearchTerm(const QString& term);
    // The accord with exactly this name; null when absent.
    AccordPtr findAccordByName(const QString& name);
    // The fragrances linked to the accord, stocked or not, in row order, named
    // in the stored user language.
    QList<FragrancePtr> findFragrancesForAccord(const Accord& accord);
};

}  // namespace kivo
