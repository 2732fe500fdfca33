#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

#include <QList>

namespace kivo {

// The query service for the similar fragrances the catalogue recommends for a
// fragrance.
class RecommendationManager : public QueryServiceOf<RecommendationManager> {
public:
    // The recommendations for `fragrance`, by line, priority and base name of
    // the recommended fragrance; a fragrance recommended on several lines is
    // listed once, at its best line.
    QList<RecommendationPtr> findRecommendationsforFragrance(const Fragrance& fragrance);
    // The same, only the rows whose gender is `filterByGender`.
    QList<RecommendationPtr> findRecommendationsforFragrance(const Fragrance& fragrance, qint64 filterByGender);
};

}  // namespace kivo
