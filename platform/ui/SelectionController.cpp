/*
 * Keeps the selected paths and mirrors each change to the view through hooks. A tap is checked for
 * existence, then for permission, and only then goes through select().
 */
#include "platform/ui/SelectionController.h"

namespace kivo {

SelectionController::SelectionController(Hooks hooks) : hooks_(std::move(hooks)) {}

QList<IndexPath> SelectionController::selectedItems() const
{
    return QList<IndexPath>(selected_.begin(), selected_.end());
}

bool SelectionController::select(const IndexPath& path)
{
    if (!hooks_.exists(path)) {
        return false;
    }
    for (const IndexPath& old : selected_) {
        hooks_.showSelected(old, false);
    }
    selected_ = {path};
    hooks_.showSelected(path, true);
    return true;
}

void SelectionController::deselect(const IndexPath& path)
{
    selected_.erase(path);
    hooks_.showSelected(path, false);
}

bool SelectionController::tap(const IndexPath& path)
{
    if (!hooks_.exists(path)) {
        return false;
    }
    if (!allowsSelection_ || !hooks_.shouldSelect(path)) {
        return true;
    }
    select(path);
    // Reported last, so a delegate that reads the selection from here already finds the new one.
    hooks_.didSelect(path);
    return true;
}

}  // namespace kivo
