/*
 * Appends a named step; a repeated name adds another stop.
 */
#include "screenbase/TourStops.h"

namespace kivo {

void TourStops::add(const QString& name, Step step)
{
    stops_.append({name, std::move(step)});
}

}  // namespace kivo
