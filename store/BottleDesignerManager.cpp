/*
 * Reads one bottle designer by id; the member list follows the order of the selected columns, and
 * the id comes from the argument.
 */
#include "store/BottleDesignerManager.h"

namespace kivo {

BottleDesignerPtr BottleDesignerManager::findBottleDesigner(qint64 bottleDesignerId)
{
    return lookup(0, "select name, url, last_modified from bottle_designer where id = ?",
                  &BottleDesigner::bottleDesignerId, bottleDesignerId,
                  {&BottleDesigner::designerName, &BottleDesigner::designerURL, &BottleDesigner::lastModifiedOn});
}

}  // namespace kivo
