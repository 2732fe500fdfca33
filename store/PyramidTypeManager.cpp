/*
 * Reads one pyramid level by id; the id in the record comes from the argument.
 */
#include "store/PyramidTypeManager.h"

namespace kivo {

PyramidTypePtr PyramidTypeManager::findPyramidType(qint64 pyramidTypeId)
{
    return lookup(0, "select type, last_modified from pyramid_type where id = ?", &PyramidType::pyramidTypeId, pyramidTypeId,
                  {&PyramidType::type, &PyramidType::lastModifiedOn});
}

}  // namespace kivo
