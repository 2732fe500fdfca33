/*
 * Reads one accord type by its id, which is the only query and so takes slot 0.
 */
#include "store/AccordTypeManager.h"

namespace kivo {

AccordTypePtr AccordTypeManager::findAccordType(qint64 accordTypeId)
{
    return lookup(0, "select accord_type from accord_type where id = ?", &AccordType::accordTypeId, accordTypeId,
                  {&AccordType::accordType});
}

}  // namespace kivo
