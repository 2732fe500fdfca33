/*
 * Works out which widgets of a canvas can take the focus, and how to move among the members of an
 * item view or keyboard. scope() picks the layer that covers the rest, and elements() lists what
 * can be reached in it, in reading order, with an item view or keyboard as a single unit.
 * membersOf() opens a unit into rectangles and callbacks that share one index, memberIndexOf()
 * finds the index of a widget, and nextMember() steps from one index to another by order or by
 * position. Nothing is kept between calls, so an index holds only while the unit's members stay
 * the same.
 */
#include "platform/ui/FocusOrder.h"

#include "platform/ui/FocusRing.h"
#include "platform/ui/ItemView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardKey.h"
#include "platform/ui/KeypadTarget.h"
#include "platform/ui/ReusableCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TouchShield.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace kivo::FocusOrder {

namespace {

// The canvas must be the widget itself or one of its ancestors, as mapTo() requires.
QRect frameOn(const QWidget* widget, const QWidget* canvas)
{
    return QRect(widget->mapTo(canvas, QPoint(0, 0)), widget->size());
}

// The attribute on a parent takes its children out of the mouse's reach too, so the ancestors are
// asked as well, up to but not including the scope.
bool letsTouchesThrough(const QWidget* widget, const QWidget* scope)
{
    for (const QWidget* w = widget; w != nullptr && w != scope; w = w->parentWidget()) {
        if (w->testAttribute(Qt::WA_TransparentForMouseEvents)) {
            return true;
        }
    }
    return false;
}

// The nearest unit that holds the widget, below the scope, or null. Through it elements() leaves
// out cells and keys, which are reached as members of their unit.
const QWidget* unitAbove(const QWidget* widget, const QWidget* scope)
{
    for (const QWidget* w = widget->parentWidget(); w != nullptr && w != scope; w = w->parentWidget()) {
        if (isUnit(w)) {
            return w;
        }
    }
    return nullptr;
}

bool isElement(const QWidget* widget)
{
    // A text field's own little buttons (clearing it) are reached through the
    // keyboard's keys instead.
    if (qobject_cast<const QLineEdit*>(widget->parentWidget()) != nullptr) {
        return false;
    }
    return isUnit(widget) || qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           dynamic_cast<const KeypadTarget*>(widget) != nullptr;
}

// The cells of an item view in sight, by index path.
ReusableCell* cellAt(ItemView* view, const IndexPath& path)
{
    for (ReusableCell* cell : view->findChildren<ReusableCell*>()) {
        if (cell->isVisible() && cell->indexPath() == path) {
            return cell;
        }
    }
    return nullptr;
}

// The place in this list is the member index used for item views. With sections of 2 and 3 items,
// item 1 of section 1 has index 3.
QList<IndexPath> allPaths(const ItemView* view)
{
    QList<IndexPath> paths;
    for (int section = 0; section < view->numberOfSections(); ++section) {
        for (int item = 0; item < view->numberOfItemsInSection(section); ++item) {
            paths.append(IndexPath::forItem(item, section));
        }
    }
    return paths;
}

}  // namespace

bool isUnit(const QWidget* widget)
{
    return qobject_cast<const ItemView*>(widget) != nullptr || qobject_cast<const Keyboard*>(widget) != nullptr;
}

QWidget* scope(QWidget* canvas)
{
    if (canvas == nullptr) {
        return nullptr;
    }
    const QObjectList children = canvas->children();
    // Qt keeps child widgets in stacking order with the topmost last, so walking backwards meets
    // the top layer first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* layer = qobject_cast<QWidget*>(*it);
        // A layer must both stop mouse events and cover the whole canvas; a smaller one leaves the
        // widgets around it in reach.
        if (layer != nullptr && layer->isVisible() && layer->testAttribute(Qt::WA_NoMousePropagation) &&
            layer->geometry().contains(canvas->rect())) {
            return layer;
        }
    }
    // Else a panel over one screen (the mail composer): a shield inside the
    // canvas that covers the view it lies on. The last made is the topmost.
    const QList<QWidget*> views = canvas->findChildren<QWidget*>();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        QWidget* panel = *it;
        if (dynamic_cast<TouchShield*>(panel) != nullptr && panel->parentWidget() != nullptr &&
            panel->isVisibleTo(canvas) && panel->geometry().contains(panel->parentWidget()->rect())) {
            return panel;
        }
    }
    return canvas;
}

QList<QWidget*> elements(QWidget* scope, QWidget* canvas, const QList<QWidget*>& hidden)
{
    QList<QWidget*> found;
    if (scope == nullptr || canvas == nullptr) {
        return found;
    }
    // A layer above the screen covers it: a widget of the canvas outside the
    // scope counts only when the scope is the canvas itself.
    for (QWidget* widget : scope->findChildren<QWidget*>()) {
        // isVisibleTo() asks whether the widget would show if the canvas did, so the list also
        // works while the canvas itself is hidden.
        if (!isElement(widget) || qobject_cast<FocusRing*>(widget) != nullptr || !widget->isVisibleTo(canvas) ||
            widget->size().isEmpty() || letsTouchesThrough(widget, scope) || unitAbove(widget, scope) != nullptr) {
            continue;
        }
        // A widget partly off the canvas still counts; one wholly outside it, or inside a widget
        // of `hidden`, does not.
        if (!frameOn(widget, canvas).intersects(canvas->rect()) ||
            std::any_of(hidden.begin(), hidden.end(),
                        [widget](const QWidget* below) { return below != nullptr && below->isAncestorOf(widget); })) {
            continue;
        }
        // An empty item view would be a stop with no member to land on.
        if (const auto* list = qobject_cast<const ItemView*>(widget); list != nullptr && allPaths(list).isEmpty()) {
            continue;
        }
        found.append(widget);
    }
    // The keyboard lies on the canvas, beneath any layer: it belongs to a
    // layer whose text field it types into.
    Keyboard* keyboard = Keyboard::existingFor(canvas);
    if (scope != canvas && keyboard != nullptr && keyboard->isVisibleTo(canvas) && keyboard->client() != nullptr &&
        scope->isAncestorOf(keyboard->client())) {
        found.append(keyboard);
    }
    sortInReadingOrder(found, canvas);
    return found;
}

// A widget that is neither an item view nor a keyboard gets no rectangles and empty callbacks, so
// check before calling them.
Members membersOf(QWidget* unit)
{
    Members members;
    if (auto* view = qobject_cast<ItemView*>(unit)) {
        const QList<IndexPath> paths = allPaths(view);
        for (const IndexPath& path : paths) {
            members.rects.append(view->rectForItem(path));
        }
        // The callbacks may outlive the view, hence the guarded pointer. They keep the paths as
        // they were now, so the members must be fetched again after the items change.
        QPointer<ItemView> guard(view);
        members.reveal = [guard, paths](int index) -> QWidget* {
            if (!guard || index < 0 || index >= paths.size()) {
                return nullptr;
            }
            // Scrolled without animation, because the cell is looked up right after and must
            // already be in sight.
            guard->scrollToItem(paths[index], ItemView::ScrollPosition::None, Animated::No);
            return cellAt(guard, paths[index]);
        };
        members.activate = [guard, paths](int index) {
            if (guard && index >= 0 && index < paths.size()) {
                guard->tapItem(paths[index]);
            }
        };
    } else if (auto* keyboard = qobject_cast<Keyboard*>(unit)) {
        QList<QWidget*> keys;
        for (KeyboardKey* key : keyboard->keys()) {
            if (key->isVisible()) {
                keys.append(key);
            }
        }
        // Sorted before the rectangles are taken, so that rects[i] and guarded[i] belong to the
        // same key.
        sortInReadingOrder(keys, keyboard);
        QList<QPointer<QWidget>> guarded;
        for (QWidget* key : keys) {
            members.rects.append(QRectF(frameOn(key, keyboard)));
            guarded.append(key);
        }
        members.reveal = [guarded](int index) -> QWidget* {
            return index >= 0 && index < guarded.size() ? guarded[index].data() : nullptr;
        };
        members.activate = [guarded](int index) {
            if (index >= 0 && index < guarded.size() && guarded[index]) {
                if (auto* key = qobject_cast<QAbstractButton*>(guarded[index].data())) {
                    key->click();
                }
            }
        };
    }
    return members;
}

int memberIndexOf(QWidget* unit, const QWidget* widget)
{
    if (auto* view = qobject_cast<ItemView*>(unit)) {
        // The widget may lie deep inside a cell, so the search climbs to the nearest cell and
        // takes its index path.
        for (const QWidget* w = widget; w != nullptr && w != unit; w = w->parentWidget()) {
            if (const auto* cell = qobject_cast<const ReusableCell*>(w)) {
                return allPaths(view).indexOf(cell->indexPath());
            }
        }
        return -1;
    }
    // Asking reveal() for each key changes nothing on a keyboard. On an item view it would scroll,
    // which is why views are handled apart above.
    const Members members = membersOf(unit);
    for (int i = 0; i < members.rects.size(); ++i) {
        if (members.reveal(i) == widget) {
            return i;
        }
    }
    return -1;
}

// Returns -1 when there is nowhere to go, and 0 when `from` is not a valid index. `step` counts
// only when `rows` is 0; of `rows` only the sign matters, positive being down.
int nextMember(const QList<QRectF>& rects, int from, int step, int rows)
{
    const int count = static_cast<int>(rects.size());
    if (count == 0) {
        return -1;
    }
    if (from < 0 || from >= count) {
        return 0;
    }
    if (rows == 0) {
        // No wrapping round: from index 4 of 5, a step of 1 gives -1.
        const int to = from + step;
        return to >= 0 && to < count ? to : -1;
    }
    // The nearest row that way, then the member in it nearest across.
    const QRectF here = rects[from];
    int best = -1;
    qreal bestRow = 0;
    qreal bestAcross = 0;
    for (int i = 0; i < count; ++i) {
        const QRectF there = rects[i];
        // The gap between the two in the direction of travel. Going down from a member at 0 to
        // 100, one at 110 has a gap of 10, while a neighbour at 0 has -100 and is skipped. An
        // overlap of up to half the height is let through.
        const qreal along = rows > 0 ? there.top() - here.bottom() : here.top() - there.bottom();
        if (along < -here.height() / 2 || i == from) {
            continue;
        }
        const qreal row = std::round(std::max<qreal>(along, 0));
        const qreal across = std::abs(there.center().x() - here.center().x());
        // Gaps of 9.8 and 10.2 both round to 10 and count as one row, where the smaller distance
        // between centres decides. On a full tie the earlier index stays.
        if (best < 0 || row < bestRow - 0.5 || (std::abs(row - bestRow) <= 0.5 && across < bestAcross)) {
            best = i;
            bestRow = row;
            bestAcross = across;
        }
    }
    return best;
}

void sortInReadingOrder(QList<QWidget*>& widgets, QWidget* canvas)
{
    struct Placed {
        QWidget* widget;
        QRect frame;
    };
    std::vector<Placed> placed;
    for (QWidget* widget : widgets) {
        placed.push_back({widget, frameOn(widget, canvas)});
    }
    // Stable, so that widgets with the same top keep the order they came in.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.frame.top() < b.frame.top(); });
    // Rows: an element whose middle lies within the row's first element
    // joins that row; each row reads left to right.
    widgets.clear();
    std::size_t start = 0;
    while (start < placed.size()) {
        const QRect first = placed[start].frame;
        std::size_t end = start + 1;
        // Measured against the row's first element, not the previous one, so that a staircase of
        // widgets does not run together into one row. With a first element 40 high at 0, one of
        // the same height at 10 has its middle at 29 and joins; at 30 its middle is 49 and it
        // starts a new row.
        while (end < placed.size() && placed[end].frame.center().y() <= first.bottom()) {
            ++end;
        }
        std::stable_sort(placed.begin() + static_cast<std::ptrdiff_t>(start),
                         placed.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const Placed& a, const Placed& b) { return a.frame.left() < b.frame.left(); });
        for (std::size_t i = start; i < end; ++i) {
            widgets.append(placed[i].widget);
        }
        start = end;
    }
}

}  // namespace kivo::FocusOrder
