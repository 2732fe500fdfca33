#include "store/BottleDesignerManager.h"

#include "store/RowLayout.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

StatementCache BottleDesignerManager::cache_;

BottleDesignerManager::BottleDesignerManager() : QueryService(cache_) {}

BottleDesignerPtr BottleDesignerManager::findBottleDesigner(qint64 bottleDesignerId)
{
    Statement st = statement(kFind, "select name, url, last_modified from bottle_designer where id = ?");
    st.bindInt32(1, bottleDesignerId);
    return RowLayout<BottleDesigner>{&BottleDesigner::designerName, &BottleDesigner::designerURL,
                                     &BottleDesigner::lastModifiedOn}
        .readLast(st, knownRecord(&BottleDesigner::bottleDesignerId, bottleDesignerId));
}

}  // namespace kivo
