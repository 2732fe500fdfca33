#include "store/OwnerManager.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

StatementCache OwnerManager::cache_;

OwnerManager::OwnerManager() : QueryService(cache_) {}

OwnerPtr OwnerManager::findOwner(qint64 ownerId)
{
    Statement st = statement(kFind, "select name, url, last_modified from owner where id = ?");
    st.bindInt(1, ownerId);
    OwnerPtr found;
    while (st.step()) {
        found = std::make_shared<Owner>();
        found->ownerId = ownerId;
        found->ownerName = st.columnText(0);
        found->url = st.columnText(1);
        found->lastModifiedOn = st.columnDate(2);
    }
    return found;
}

}  // namespace kivo
