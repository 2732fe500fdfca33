#include "platform/ui/AccessibleNames.h"

#include "platform/ui/ItemView.h"
#include "platform/ui/KeyboardKey.h"
#include "platform/ui/KeypadTarget.h"
#include "platform/ui/ReusableCell.h"
#include "platform/ui/SpokenText.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

namespace kivo::AccessibleNames {

namespace {

// One of the kiosk's own elements: its spoken name, a fixed role, focusable
// and pressable.
class AccessibleElement : public QAccessibleWidget {
public:
    AccessibleElement(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            return SpokenText::nameOf(widget());
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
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
        if (auto* target = dynamic_cast<KeypadTarget*>(w)) {
            target->keypadActivate();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            button->click();
        } else if (auto* cell = qobject_cast<ReusableCell*>(w)) {
            for (QWidget* up = w->parentWidget(); up != nullptr; up = up->parentWidget()) {
                if (auto* view = qobject_cast<ItemView*>(up)) {
                    view->tapItem(cell->indexPath());
                    break;
                }
            }
        }
    }
};

}  // namespace

QAccessibleInterface* interfaceFor(const QString& /*className*/, QObject* object)
{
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
    return nullptr;
}

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&interfaceFor);
        return true;
    }();
    (void)installed;
}

}  // namespace kivo::AccessibleNames
