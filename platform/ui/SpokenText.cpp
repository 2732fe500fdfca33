/*
 * Builds the words spoken for widgets: a bare name, a description with role and state, or the
 * readable content of a whole scope. describe() and readScope() both rest on nameOf(), which for
 * composite widgets gathers the labels inside. Fixed words are looked up in the string tables on
 * each call, so no spoken text is cached here.
 */
#include "platform/ui/SpokenText.h"

#include "platform/core/Bundle.h"
#include "platform/ui/FocusOrder.h"
#include "platform/ui/FocusRing.h"
#include "platform/ui/ItemView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardKey.h"
#include "platform/ui/KeypadTarget.h"
#include "platform/ui/ReusableCell.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>

namespace kivo::SpokenText {

namespace {

QString text(const char* key)
{
    return Bundle::runTimeLocalizedStringForKey(QString::fromLatin1(key));
}

QString labelText(const QLabel* label)
{
    // A "plainText" property that is set wins over the shown text, even when it is empty.
    const QVariant plain = label->property("plainText");
    if (plain.isValid()) {
        return plain.toString().simplified();
    }
    // Markup goes through a document so that tags are not spoken: "<b>Tea</b>" becomes "Tea". The
    // guess by mightBeRichText() catches labels whose format was left on automatic.
    if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())) {
        QTextDocument document;
        document.setHtml(label->text());
        return document.toPlainText().simplified();
    }
    return label->text().simplified();
}

// The texts of the labels inside `widget`, in reading order.
QString innerLabels(const QWidget* widget)
{
    QList<QWidget*> labels;
    for (QLabel* label : widget->findChildren<QLabel*>()) {
        // Visibility is judged relative to `widget`, so its labels still count while the widget
        // itself is hidden.
        if (label->isVisibleTo(widget) && !labelText(label).isEmpty()) {
            labels.append(label);
        }
    }
    FocusOrder::sortInReadingOrder(labels, const_cast<QWidget*>(widget));
    QStringList parts;
    for (QWidget* label : labels) {
        parts.append(labelText(static_cast<QLabel*>(label)));
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

// Tries the sources of a name in order and returns at the first that applies, so the order of the
// tests is the rule of precedence: an explicit accessible name beats everything, and the labels
// found inside come near the end. The result is empty when no source has a name.
QString nameOf(const QWidget* widget)
{
    if (widget == nullptr) {
        return {};
    }
    if (!widget->accessibleName().isEmpty()) {
        return widget->accessibleName();
    }
    if (qobject_cast<const ItemView*>(widget) != nullptr) {
        // A list is named only by itself (its labels are its items): its
        // name in the string tables by its object name, if it has one.
        const QString key = QStringLiteral("access.list.") + widget->objectName();
        const QString name = Bundle::runTimeLocalizedStringForKey(key);
        // A lookup that gives back the key itself counts as no entry; otherwise the raw key would
        // be spoken.
        return name != key ? name : QString();
    }
    if (qobject_cast<const QLineEdit*>(widget->parentWidget()) != nullptr &&
        qobject_cast<const QAbstractButton*>(widget) != nullptr) {
        // A text field's own button: the one that clears it.
        return text("access.clear_text");
    }
    if (const auto* key = qobject_cast<const KeyboardKey*>(widget)) {
        // A key that shows no letter or digit (space, backspace, hide, the
        // punctuation) is named in the string tables by its object name,
        // looked up now, so it follows a change of language.
        const QString spokenKey = QStringLiteral("access.") + key->objectName();
        const QString spoken = Bundle::runTimeLocalizedStringForKey(spokenKey);
        // A key without an entry falls through to the sources below.
        if (spoken != spokenKey) {
            return spoken;
        }
    }
    if (const auto* target = dynamic_cast<const KeypadTarget*>(widget)) {
        return target->keypadDescription();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->text().isEmpty()) {
        // An ampersand marks the shortcut letter in a button's text and is not spoken: "&Pay"
        // becomes "Pay".
        return button->text().simplified().remove(QLatin1Char('&'));
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return labelText(label);
    }
    // Names cells and other composite widgets, and also buttons without a text of their own, by
    // what is written in them.
    const QString inner = innerLabels(widget);
    if (!inner.isEmpty()) {
        return inner;
    }
    // Only a field that has no other name is called by its placeholder.
    if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
        return field->placeholderText();
    }
    return {};
}

// Joins name, role and state in that order, separated by commas. The tests run from special to
// general: a widget that matches several kinds is described as the first one, and the last branch
// takes whatever is left.
QString describe(const QWidget* widget)
{
    if (widget == nullptr) {
        return {};
    }
    QStringList parts;
    if (const auto* list = qobject_cast<const ItemView*>(widget)) {
        int count = 0;
        for (int section = 0; section < list->numberOfSections(); ++section) {
            count += list->numberOfItemsInSection(section);
        }
        // A list is named only by its own name: the labels inside it are
        // its items, read one by one as they are reached.
        parts.append(nameOf(list));
        // The table's text holds "%@" where the count goes, so each language can place the number
        // where its grammar needs it.
        parts.append(text("access.items").replace(QStringLiteral("%@"), QString::number(count)));
        parts.append(text("access.role.list"));
    } else if (qobject_cast<const Keyboard*>(widget) != nullptr) {
        parts.append(text("access.keyboard"));
    } else if (const auto* field = qobject_cast<const QLineEdit*>(widget)) {
        parts.append(nameOf(widget));
        parts.append(text("access.role.text_field"));
        if (!field->text().isEmpty()) {
            parts.append(field->text());
        }
    } else if (const auto* target = dynamic_cast<const KeypadTarget*>(widget)) {
        // The target supplies the key of its role, so a new kind of target needs no branch here.
        parts.append(nameOf(widget));
        parts.append(Bundle::runTimeLocalizedStringForKey(target->keypadRoleKey()));
    } else {
        parts.append(nameOf(widget));
        const auto* cell = qobject_cast<const ReusableCell*>(widget);
        if (cell != nullptr) {
            parts.append(text("access.role.list_item"));
            if (cell->isSelected()) {
                parts.append(text("access.state.selected"));
            }
        } else if (qobject_cast<const KeyboardKey*>(widget) != nullptr) {
            parts.append(text("access.role.key"));
        } else {
            // The role of everything that matched no kind above.
            parts.append(text("access.role.button"));
            const auto* button = qobject_cast<const QAbstractButton*>(widget);
            if (button != nullptr && button->isCheckable() && button->isChecked()) {
                parts.append(text("access.state.selected"));
            }
            parts.append(widget->accessibleDescription());
        }
    }
    // Applies to every kind above; a widget is also disabled when one of its parents is.
    if (!widget->isEnabled()) {
        parts.append(text("access.state.unavailable"));
    }
    // Drops the parts that came out empty, which would otherwise leave stray commas. An empty
    // string equals a null one in this comparison.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

// Joins the parts so that each ends as a sentence, adding a full stop only where a part has no
// closing mark: "Ready?" and "Tea" give "Ready? Tea", while "Tea" and "Milk" give "Tea. Milk".
// Empty parts are skipped.
QString sentences(const QStringList& parts)
{
    QString spoken;
    for (const QString& part : parts) {
        if (part.isEmpty()) {
            continue;
        }
        if (!spoken.isEmpty()) {
            const QChar last = spoken.back();
            spoken += (last == u'.' || last == u'?' || last == u'!') ? QStringLiteral(" ") : QStringLiteral(". ");
        }
        spoken += part;
    }
    return spoken;
}

// Works in two passes: it first collects the widgets that speak for themselves, then sorts them by
// their place on `canvas` and reads out their names. Sorting has to come before reading, since
// findChildren() follows the widget tree and not the layout.
QString readScope(QWidget* scope, QWidget* canvas)
{
    QList<QWidget*> pieces;
    for (QWidget* widget : scope->findChildren<QWidget*>()) {
        if (qobject_cast<FocusRing*>(widget) != nullptr || !widget->isVisibleTo(canvas) || widget->size().isEmpty()) {
            continue;
        }
        // Labels inside a button are read as the button's name.
        bool insideButton = false;
        // The walk stops below `scope`, so when the scope is itself a button or a cell, its labels
        // are still read.
        for (const QWidget* w = widget->parentWidget(); w != nullptr && w != scope; w = w->parentWidget()) {
            if (qobject_cast<const QAbstractButton*>(w) != nullptr || qobject_cast<const ReusableCell*>(w) != nullptr ||
                qobject_cast<const Keyboard*>(w) != nullptr) {
                insideButton = true;
                break;
            }
        }
        const auto* target = dynamic_cast<const KeypadTarget*>(widget);
        const bool drawnInParts = target != nullptr && target->keypadPartCount() > 0;
        const bool speaks = qobject_cast<QLabel*>(widget) != nullptr ||
                            qobject_cast<QAbstractButton*>(widget) != nullptr ||
                            qobject_cast<ReusableCell*>(widget) != nullptr;
        // A target with parts is taken even without a name of its own, because its parts do the
        // speaking.
        if (!insideButton && (drawnInParts || (speaks && !nameOf(widget).isEmpty()))) {
            pieces.append(widget);
        }
    }
    FocusOrder::sortInReadingOrder(pieces, canvas);
    QStringList sentences;
    const auto add = [&sentences](const QString& name) {
        // Drops a name only when it repeats the one just before it: "Tea", "Tea", "Milk", "Tea" is
        // read as "Tea. Milk. Tea".
        if (!name.isEmpty() && (sentences.isEmpty() || sentences.last() != name)) {
            sentences.append(name);
        }
    };
    for (QWidget* piece : pieces) {
        // A target drawn in parts is read part by part, as its buttons would be.
        if (const auto* target = dynamic_cast<const KeypadTarget*>(piece); target && target->keypadPartCount() > 0) {
            for (int part = 0; part < target->keypadPartCount(); ++part) {
                add(target->keypadPartName(part));
            }
        } else {
            add(nameOf(piece));
        }
    }
    return sentences.join(QStringLiteral(". "));
}

}  // namespace kivo::SpokenText
