/*
 * Fetches a fragrance's creative direction with one query keyed by its id.
 */
#include "store/CreativeDirectionManager.h"

namespace kivo {

CreativeDirectionPtr CreativeDirectionManager::findCreativeDirection(qint64 fragranceId)
{
    // The member list follows the select's column order; change both together.
    return lookup(0, "select direction, last_modified from creative_direction where fragrance_id = ?", &CreativeDirection::fragranceId, fragranceId,
                  {&CreativeDirection::direction, &CreativeDirection::lastModifiedOn});
}

}  // namespace kivo
