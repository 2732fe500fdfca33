#include "store/AccordTypeManager.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

StatementCache AccordTypeManager::cache_;

AccordTypeManager::AccordTypeManager() : QueryService(cache_) {}

AccordTypePtr AccordTypeManager::findAccordType(qint64 accordTypeId)
{
    Statement st = statement(kFind, "select accord_type from accord_type where id = ?");
    st.bindInt(1, accordTypeId);
    AccordTypePtr found;
    while (st.step()) {
        found = std::make_shared<AccordType>();
        found->accordTypeId = accordTypeId;
        found->accordType = st.columnText(0);
    }
    return found;
}

}  // namespace kivo
