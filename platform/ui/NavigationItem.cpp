/*
 * Holds a screen's title view, right items and back button settings, and emits changed() after a
 * setter replaces one of them. The widgets wait hidden under holder_, and adopt() brings back one
 * that was re-parented elsewhere. Both widget fields hold QPointers, so a widget deleted by other
 * code reads as null and is skipped.
 */
#include "platform/ui/NavigationItem.h"

namespace kivo {

NavigationItem::NavigationItem(QObject* parent)
    : QObject(parent), holder_(std::make_unique<QWidget>())
{
    holder_->setObjectName(QStringLiteral("navigationItemHolder"));
    holder_->hide();
}

NavigationItem::~NavigationItem()
{
    // Items that the bar still borrows come home first, so that deleting the
    // holder deletes every one of them exactly once.
    if (titleView_) {
        adopt(titleView_);
    }
    for (const auto& item : rightItems_) {
        if (item) {
            adopt(item);
        }
    }
}

// A widget already under the holder is left as it is, so calling this twice on the same widget
// does no harm.
void NavigationItem::adopt(QWidget* widget)
{
    if (widget->parentWidget() != holder_.get()) {
        widget->hide();
        widget->setParent(holder_.get());
    }
}

QWidget* NavigationItem::titleView() const
{
    return titleView_;
}

void NavigationItem::setTitleView(QWidget* view)
{
    if (view == titleView_) {
        return;
    }
    if (titleView_) {
        delete titleView_.data();
    }
    titleView_ = view;
    if (view) {
        adopt(view);
    }
    emit changed();
}

QList<QWidget*> NavigationItem::rightItems() const
{
    QList<QWidget*> items;
    for (const auto& item : rightItems_) {
        if (item) {
            items.append(item);
        }
    }
    return items;
}

void NavigationItem::setRightItems(const QList<QWidget*>& items)
{
    for (const auto& old : rightItems_) {
        if (old && !items.contains(old.data())) {
            delete old.data();
        }
    }
    rightItems_.clear();
    for (QWidget* item : items) {
        if (item) {
            // A kept item that the bar has borrowed comes back here too, hidden; changed() below
            // is the cue to take it again.
            adopt(item);
            rightItems_.append(item);
        }
    }
    emit changed();
}

void NavigationItem::setRightItem(QWidget* item)
{
    setRightItems(item ? QList<QWidget*>{item} : QList<QWidget*>{});
}

QWidget* NavigationItem::fixedSpace(int width)
{
    auto* space = new QWidget;
    space->setObjectName(QStringLiteral("fixedSpace"));
    space->setFixedSize(width, 1);
    space->setAttribute(Qt::WA_TransparentForMouseEvents);
    return space;
}

QString NavigationItem::backTitle() const
{
    return backTitle_;
}

void NavigationItem::setBackTitle(const QString& title)
{
    // QString treats null and empty as equal, but null selects the fallback title, so a change
    // between the two must still be announced.
    if (title == backTitle_ && title.isNull() == backTitle_.isNull()) {
        return;
    }
    backTitle_ = title;
    emit changed();
}

bool NavigationItem::hidesBackButton() const
{
    return hidesBackButton_;
}

void NavigationItem::setHidesBackButton(bool hides)
{
    if (hides != hidesBackButton_) {
        hidesBackButton_ = hides;
        emit changed();
    }
}

QWidget* NavigationItem::holder() const
{
    return holder_.get();
}

}  // namespace kivo
