#include "store/AccordTypeManager.h"

#include "store/RowLayout.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

StatementCache AccordTypeManager::cache_;

AccordTypeManager::AccordTypeManager() : QueryService(cache_) {}

AccordTypePtr AccordTypeManager::findAccordType(qint64 accordTypeId)
{
    Statement st = statement(kFind, "select accord_type from accord_type where id = ?");
    st.bindInt32(1, accordTypeId);
    return RowLayout<AccordType>{&AccordType::accordType}.readLast(
        st, knownRecord(&AccordType::accordTypeId, accordTypeId));
}

}  // namespace kivo
