/*
 * Reads one owner by id through the base's lookup, using the class's single statement slot, 0.
 */
#include "store/OwnerManager.h"

namespace kivo {

OwnerPtr OwnerManager::findOwner(qint64 ownerId)
{
    return lookup(0, "select name, url, last_modified from owner where id = ?", &Owner::ownerId, ownerId,
                  {&Owner::ownerName, &Owner::url, &Owner::lastModifiedOn});
}

}  // namespace kivo
