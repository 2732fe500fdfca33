#include "store/BottleDesignerManager.h"

namespace kivo {

namespace {
enum Slot { kFind };
}

StatementCache BottleDesignerManager::cache_;

BottleDesignerManager::BottleDesignerManager() : QueryService(cache_) {}

BottleDesignerPtr BottleDesignerManager::findBottleDesigner(qint64 bottleDesignerId)
{
    Statement st = statement(kFind, "select name, url, last_modified from bottle_designer where id = ?");
    st.bindInt(1, bottleDesignerId);
    BottleDesignerPtr found;
    while (st.step()) {
        found = std::make_shared<BottleDesigner>();
        found->bottleDesignerId = bottleDesignerId;
        found->designerName = st.columnText(0);
        found->designerURL = st.columnText(1);
        found->lastModifiedOn = st.columnDate(2);
    }
    return found;
}

}  // namespace kivo
