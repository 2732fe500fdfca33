/*
 * Gives the kiosk's own widgets a form that assistive technology can name and press. install()
 * registers interfaceFor() with Qt, which calls it when an object's interface is first needed; the
 * result is one element for the widget, or a group whose children are registered one by one. Qt
 * caches these interfaces, so refresh() has to discard one when the facts that interfaceFor()
 * based its choice on have changed. Presses come back through doAction() to the widget itself or
 * to the list that holds it.
 */
#include "platform/ui/AccessibleNames.h"

#include "platform/ui/ItemView.h"
#include "platform/ui/KeyboardKey.h"
#include "platform/ui/KeypadTarget.h"
#include "platform/ui/ReusableCell.h"
#include "platform/ui/SpokenText.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

namespace kivo::AccessibleNames {

namespace {

// One of the kiosk's own elements: its spoken name, a fixed role, focusable
// and pressable.
class AccessibleElement : public QAccessibleWidget {
public:
    AccessibleElement(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text t) const override
    {
        // Just the name is replaced; the description, value and other texts stay as Qt gives them.
        if (t == QAccessible::Name) {
            return SpokenText::nameOf(widget());
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Set whatever the widget's own focus policy says, so that assistive technology can land
        // on the element.
        s.focusable = true;
        if (const auto* cell = qobject_cast<const ReusableCell*>(widget())) {
            s.selectable = true;
            s.selected = cell->isSelected();
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // A list is a container with nothing to press itself; its cells carry the press action.
        // Elsewhere press comes first, ahead of Qt's own actions for the widget.
        if (qobject_cast<const ItemView*>(widget()) == nullptr) {
            names.prepend(pressAction());
        }
        return names;
    }

    void doAction(const QString& name) override
    {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        QWidget* w = widget();
        // The order matters for a widget of more than one kind: a button that is also a keypad
        // target is activated as a target, not clicked.
        if (auto* target = dynamic_cast<KeypadTarget*>(w)) {
            target->keypadActivate();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            button->click();
        } else if (auto* cell = qobject_cast<ReusableCell*>(w)) {
            // A cell does not handle its own press, so the nearest ItemView above it gets the
            // cell's index path. A cell outside any ItemView does nothing.
            for (QWidget* up = w->parentWidget(); up != nullptr; up = up->parentWidget()) {
                if (auto* view = qobject_cast<ItemView*>(up)) {
                    view->tapItem(cell->indexPath());
                    break;
                }
            }
        }
    }
};

// One part of a keypad target drawn in parts (a cell of a painted grid): a
// button of its own, named, placed and pressed through the target.
class AccessiblePart : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessiblePart(QWidget* widget, int part) : widget_(widget), part_(part) {}

    // The widget may be gone, or may now have fewer parts than when this one was made: with 10
    // parts left, part 10 is invalid because the indices run from 0 to 9.
    bool isValid() const override { return target() != nullptr && part_ < target()->keypadPartCount(); }
    // A part has no QObject behind it, so Qt cannot tie its lifetime to one; AccessibleParts
    // deletes it instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return widget_ ? widget_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(widget_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? target()->keypadPartName(part_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        // The target gives the rectangle in the widget's coordinates, while accessibility works in
        // screen coordinates. Moving the corner is enough, as the size stays the same.
        const QRect local = target()->keypadPartRect(part_);
        return {widget_->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = true;
        s.invisible = !widget_ || !widget_->isVisible();
        // The widget holds the keyboard focus for all its parts, so a part is focused when it is
        // the current one and the widget has focus. isValid() comes first because it guards the
        // use of the target and the widget.
        s.focused = isValid() && target()->keypadCurrentPart() == part_ && widget_->hasFocus();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast to the second base class must happen before the pointer becomes a void pointer,
        // because that base lies at another address than the object's first one.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isValid()) {
            target()->keypadActivatePart(part_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Looked up afresh on each call, so it becomes null once the QPointer has been cleared by the
    // widget's destruction.
    KeypadTarget* target() const { return dynamic_cast<KeypadTarget*>(widget_.data()); }

    QPointer<QWidget> widget_;
    int part_;
};

// A keypad target drawn in parts: a group whose children are the parts.
// The group itself is no element (the parts are), so it has no name of its own.
class AccessibleParts : public QAccessibleWidget {
public:
    explicit AccessibleParts(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Grouping) {}
    ~AccessibleParts() override
    {
        // Once registered, the parts belong to Qt's cache, which does not know that they depend on
        // this group, so they are removed here by id.
        for (const QAccessible::Id id : std::as_const(parts_)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
    AccessibleParts(const AccessibleParts&) = delete;
    AccessibleParts& operator=(const AccessibleParts&) = delete;

    int childCount() const override { return target() ? target()->keypadPartCount() : 0; }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        // Parts are made in index order up to the one asked for, so that a position in `parts_`
        // equals the part number: child(3) on an empty list registers parts 0, 1, 2 and 3. The
        // list never shrinks; if the target later has fewer parts, the check above keeps the
        // surplus ones out of reach.
        while (parts_.size() <= index) {
            auto* part = new AccessiblePart(widget(), static_cast<int>(parts_.size()));
            parts_.append(QAccessible::registerAccessibleInterface(part));
        }
        return QAccessible::accessibleInterface(parts_[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
        const qsizetype at = parts_.indexOf(id);
        // A foreign interface is not in the list and gives -1. A part beyond the current count
        // also gives -1, which keeps this in step with child().
        return at < childCount() ? static_cast<int>(at) : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // The point is in screen coordinates, as rect() is. Where parts overlap, the lowest index
        // wins.
        for (int i = 0; i < childCount(); ++i) {
            if (QAccessibleInterface* part = child(i); part && part->rect().contains(x, y)) {
                return part;
            }
        }
        return nullptr;
    }

private:
    KeypadTarget* target() const { return dynamic_cast<KeypadTarget*>(widget()); }

    // The parts' interfaces, registered with Qt's cache as they are asked for.
    mutable QList<QAccessible::Id> parts_;
};

}  // namespace

QAccessibleInterface* interfaceFor(const QString& /*className*/, QObject* object)
{
    // The class name is not needed, since the casts below also recognise subclasses. Tests run
    // from the most specific role on, and the first match decides.
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return nullptr;
    }
    if (qobject_cast<ReusableCell*>(widget) != nullptr) {
        return new AccessibleElement(widget, QAccessible::ListItem);
    }
    if (qobject_cast<ItemView*>(widget) != nullptr) {
        return new AccessibleElement(widget, QAccessible::List);
    }
    // Must come before the plain keypad target below, which would match these widgets too and hide
    // their parts behind a single dial.
    if (const auto* target = dynamic_cast<KeypadTarget*>(widget); target != nullptr && target->keypadPartCount() > 0) {
        return new AccessibleParts(widget);
    }
    if (dynamic_cast<KeypadTarget*>(widget) != nullptr) {
        return new AccessibleElement(widget, QAccessible::Dial);
    }
    // A key of the on-screen keyboard (named in words where it shows no
    // letter), and a button that shows pictures and labels rather than a
    // text of its own (a tile; a text field's clear button).
    if (auto* button = qobject_cast<QAbstractButton*>(widget);
        qobject_cast<KeyboardKey*>(widget) != nullptr ||
        (button != nullptr && button->text().isEmpty() && button->accessibleName().isEmpty())) {
        return new AccessibleElement(widget, QAccessible::Button);
    }
    // Null tells Qt that this factory has no answer, and it goes on to its other sources of
    // interfaces.
    return nullptr;
}

void refresh(QObject* object)
{
    if (object == nullptr) {
        return;
    }
    // Deleting the cached interface makes the next query call interfaceFor() again, so a target
    // whose part count went from 0 to 12 turns from a dial into a group. If none was cached, the
    // query makes one that is deleted at once.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(object)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    // Sent after the deletion, so that a client reacting to it by asking for the children meets
    // the new interface.
    QAccessibleEvent reorder(object, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
}

void install()
{
    // The initialiser of a static local runs once, even with several threads, so repeated calls to
    // install() do no further work.
    static const bool installed = [] {
        QAccessible::installFactory(&interfaceFor);
        return true;
    }();
    (void)installed;
}

}  // namespace kivo::AccessibleNames
