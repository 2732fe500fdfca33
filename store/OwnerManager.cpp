#include "store/OwnerManager.h"

#include "store/RowLayout.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

StatementCache OwnerManager::cache_;

OwnerManager::OwnerManager() : QueryService(cache_) {}

OwnerPtr OwnerManager::findOwner(qint64 ownerId)
{
    Statement st = statement(kFind, "select name, url, last_modified from owner where id = ?");
    st.bindInt32(1, ownerId);
    return RowLayout<Owner>{&Owner::ownerName, &Owner::url, &Owner::lastModifiedOn}.readLast(
        st, knownRecord(&Owner::ownerId, ownerId));
}

}  // namespace kivo
