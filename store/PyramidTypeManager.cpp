#include "store/PyramidTypeManager.h"

#include "store/RowLayout.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

StatementCache PyramidTypeManager::cache_;

PyramidTypeManager::PyramidTypeManager() : QueryService(cache_) {}

PyramidTypePtr PyramidTypeManager::findPyramidType(qint64 pyramidTypeId)
{
    Statement st = statement(kFind, "select type, last_modified from pyramid_type where id = ?");
    st.bindInt32(1, pyramidTypeId);
    return RowLayout<PyramidType>{&PyramidType::type, &PyramidType::lastModifiedOn}.readLast(
        st, knownRecord(&PyramidType::pyramidTypeId, pyramidTypeId));
}

}  // namespace kivo
