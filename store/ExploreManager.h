#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

#include <QList>
#include <QString>

namespace kivo {

// Runs a fragrance query whose text comes from the configuration, or one of
// eight numbered groups of its own, and returns the stocked fragrances it
// finds, sorted by name (case-insensitive). Fragrances are named in the stored
// user language.
class ExploreManager : public QueryServiceOf<ExploreManager> {
public:
    // The stocked fragrances of `query`, whose rows begin with the fragrance
    // columns. The text must be one read-only statement: anything else (a
    // second statement, a change to the catalogue) gives an empty list and
    // one log line. Text that does not prepare (wrong SQL, a missing table)
    // gives an empty list without one. The statement lives for this call only.
    QList<FragrancePtr> findFragrancesUsingQuery(const QString& query, const QString& language);
    // The stocked fragrances of group 0 to 7; any other number gives an empty list.
    QList<FragrancePtr> findFragrancesForSearchType(int searchType, const QString& language);
};

}  // namespace kivo
