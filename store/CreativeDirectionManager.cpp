#include "store/CreativeDirectionManager.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

StatementCache CreativeDirectionManager::cache_;

CreativeDirectionManager::CreativeDirectionManager() : QueryService(cache_) {}

CreativeDirectionPtr CreativeDirectionManager::findCreativeDirection(qint64 fragranceId)
{
    Statement st = statement(kFind, "select direction, last_modified from creative_direction where fragrance_id = ?");
    st.bindInt(1, fragranceId);
    CreativeDirectionPtr found;
    while (st.step()) {
        found = std::make_shared<CreativeDirection>();
        found->fragranceId = fragranceId;
        found->direction = st.columnText(0);
        found->lastModifiedOn = st.columnDate(1);
    }
    return found;
}

}  // namespace kivo
