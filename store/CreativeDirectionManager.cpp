#include "store/CreativeDirectionManager.h"

#include "store/RowLayout.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

StatementCache CreativeDirectionManager::cache_;

CreativeDirectionManager::CreativeDirectionManager() : QueryService(cache_) {}

CreativeDirectionPtr CreativeDirectionManager::findCreativeDirection(qint64 fragranceId)
{
    Statement st = statement(kFind, "select direction, last_modified from creative_direction where fragrance_id = ?");
    st.bindInt32(1, fragranceId);
    return RowLayout<CreativeDirection>{&CreativeDirection::direction, &CreativeDirection::lastModifiedOn}.readLast(
        st, knownRecord(&CreativeDirection::fragranceId, fragranceId));
}

}  // namespace kivo
