#include "store/PyramidTypeManager.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

StatementCache PyramidTypeManager::cache_;

PyramidTypeManager::PyramidTypeManager() : QueryService(cache_) {}

PyramidTypePtr PyramidTypeManager::findPyramidType(qint64 pyramidTypeId)
{
    Statement st = statement(kFind, "select type, last_modified from pyramid_type where id = ?");
    st.bindInt(1, pyramidTypeId);
    PyramidTypePtr found;
    while (st.step()) {
        found = std::make_shared<PyramidType>();
        found->pyramidTypeId = pyramidTypeId;
        found->type = st.columnText(0);
        found->lastModifiedOn = st.columnDate(1);
    }
    return found;
}

}  // namespace kivo
