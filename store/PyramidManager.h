#pragma once

#include "store/QueryService.h"
#include "store/Records.h"

#include <QList>
#include <QString>

namespace kivo {

// The query service for pyramid notes (the top, middle and bottom notes of a
// fragrance) and the fragrances linked to them.
class PyramidManager : public QueryServiceOf<PyramidManager> {
public:
    // The pyramid note with this id, named after its consolidated note in the
    // stored user language; null when absent or when its consolidated note is
    // missing.
    PyramidPtr findPyramid(qint64 pyramidId);
    // The stocked fragrances linked to the pyramid note, in row order, named
    // in the stored user language.
    QList<FragrancePtr> findFragrancesForPyramid(const Pyramid& pyramid);
    // The pyramid notes whose own name contains `term` (upper-cased; "%" and
    // "_" keep their LIKE meaning), in row order.
    QList<PyramidPtr> findPyramidsForSearchTerm(const QString& term);
    // The pyramid note with exactly this name; null when absent.
    PyramidPtr findPyramidByName(const QString& name);
};

}  // namespace kivo
