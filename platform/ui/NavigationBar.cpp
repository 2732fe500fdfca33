/*
 * Shows one navigation item at a time, with the item's title view and right items borrowed as
 * child widgets while it is on show. showItem() swaps the borrowed widgets, sets the title and
 * back button, and ends in arrange(), which places everything by hand from the current visibility
 * and sizes. Resizing the bar or switching the activity mark runs arrange() again. Colours take a
 * separate path: the setters go through changeColour() to applyColours(), which restyles the
 * children, while the background is painted from barTint_.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/ui/NavigationItem.h"
#include "util/Fonts.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace kivo {
namespace {

constexpr int kSideMargin = 12;
constexpr int kItemSpacing = 8;

// The back chevron, drawn in the item colour. One icon per colour is kept:
// the style caches an icon's scaled pixmap under the icon's own picture, so a
// chevron drawn afresh for every screen would leave a new cache entry each
// time the bar is painted.
QIcon chevronIcon(const QColor& colour)
{
    // Keyed by the colour with its alpha; the map holds one entry per distinct colour and is never
    // emptied. It has no lock, which suits main thread use only.
    static QHash<QRgb, QIcon> icons;
    if (const auto found = icons.constFind(colour.rgba()); found != icons.constEnd()) {
        return *found;
    }
    // The pixmap has 24 x 44 real pixels at a ratio of 2, so the painter works in 12 x 22 points,
    // the icon size the back button asks for.
    QPixmap pixmap(QSize(12, 22) * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    QPainterPath path;
    // The points lie 2 in from the edges because the 3 wide pen reaches 1.5 past them: the tip at
    // x = 2 is drawn from 0.5, and the ends at x = 10 reach 11.5 of 12.
    path.moveTo(10, 2);
    path.lineTo(2, 11);
    path.lineTo(10, 20);
    painter.drawPath(path);
    painter.end();
    const QIcon icon(pixmap);
    icons.insert(colour.rgba(), icon);
    return icon;
}

}  // namespace

NavigationBar::NavigationBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navigationBar"));
    setFixedHeight(kHeight);

    backButton_ = new QPushButton(this);
    backButton_->setObjectName(QStringLiteral("backButton"));
    backButton_->setFlat(true);
    backButton_->setCursor(Qt::PointingHandCursor);
    backButton_->setFont(Fonts::helveticaNeue(17));
    backButton_->setIconSize(QSize(12, 22));
    // Without this, tapping back would take the keyboard focus from the field that has it.
    backButton_->setFocusPolicy(Qt::NoFocus);
    backButton_->hide();
    connect(backButton_, &QPushButton::clicked, this, &NavigationBar::backTapped);

    titleLabel_ = new QLabel(this);
    titleLabel_->setObjectName(QStringLiteral("navigationTitle"));
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setFont(Fonts::helveticaNeue(17));
    titleLabel_->hide();

    activityMark_ = new QWidget(this);
    activityMark_->setObjectName(QStringLiteral("networkActivityIndicator"));
    activityMark_->setFixedSize(10, 10);
    activityMark_->hide();

    applyColours();
}

NavigationBar::~NavigationBar()
{
    // Borrowed widgets are children of the bar while on show, so ~QWidget would delete them if
    // they were not handed back first.
    releaseItem();
}

void NavigationBar::releaseItem()
{
    // item_ is a QPointer, so it is also null when the item was deleted while on show; there is
    // then no holder to give anything back to.
    if (!item_) {
        return;
    }
    if (QWidget* title = item_->titleView()) {
        title->hide();
        title->setParent(item_->holder());
    }
    for (QWidget* right : item_->rightItems()) {
        right->hide();
        right->setParent(item_->holder());
    }
    disconnect(item_, nullptr, this, nullptr);
    item_ = nullptr;
}

void NavigationBar::showItem(NavigationItem* item, const QString& title, const QString& backTitle)
{
    // The same item may be shown again after it changed; its widgets then stay in the bar, and
    // only a different item sends the old ones back.
    if (item != item_) {
        releaseItem();
        item_ = item;
    }
    // Runs for an unchanged item too, so that widgets added to it since the last call are taken
    // in. Qt hides a widget when it gets a new parent, hence the show() calls.
    if (item_) {
        if (QWidget* view = item_->titleView()) {
            view->setParent(this);
            view->show();
        }
        for (QWidget* right : item_->rightItems()) {
            right->setParent(this);
            right->show();
        }
    }
    const bool hasTitleView = item_ && item_->titleView();
    titleLabel_->setText(title);
    titleLabel_->setVisible(!hasTitleView && !title.isEmpty());

    // Tests for null, not for empty: an empty title still shows the button, with the chevron
    // alone.
    if (backTitle.isNull()) {
        backButton_->hide();
    } else {
        backButton_->setText(backTitle);
        backButton_->show();
    }
    // Must come last, because arrange() gives room only to a back button that is visible by now.
    arrange();
}

QColor NavigationBar::tintColor() const
{
    return tint_;
}

void NavigationBar::setTintColor(const QColor& color)
{
    changeColour(tint_, color);
}

QColor NavigationBar::barTintColor() const
{
    return barTint_;
}

void NavigationBar::setBarTintColor(const QColor& color)
{
    // The background is painted in paintEvent() and not by a style sheet, so a new colour needs a
    // repaint of its own.
    if (changeColour(barTint_, color)) {
        update();
    }
}

bool NavigationBar::changeColour(QColor& colour, const QColor& to)
{
    // Every screen sets its colours as it appears; restyling unchanged
    // colours would only repolish the bar.
    if (to == colour) {
        return false;
    }
    colour = to;
    applyColours();
    return true;
}

QPushButton* NavigationBar::backButton() const
{
    return backButton_;
}

NavigationItem* NavigationBar::item() const
{
    return item_;
}

void NavigationBar::setActivityIndicatorVisible(bool visible)
{
    activityMark_->setVisible(visible);
    arrange();
}

bool NavigationBar::isActivityIndicatorVisible() const
{
    return activityMark_->isVisible();
}

void NavigationBar::applyColours()
{
    backButton_->setIcon(chevronIcon(tint_));
    // The pressed colour is the tint with its brightness divided by 1.6: white, at 255, becomes a
    // grey of about 159.
    backButton_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent;"
                                              " padding: 0 6px 0 0; text-align: left; }"
                                              "QPushButton:pressed { color: %2; }")
                                   .arg(tint_.name(), tint_.darker(160).name()));
    titleLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(tint_.name()));
    activityMark_->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(tint_.name()));
}

void NavigationBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void NavigationBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), barTint_);
}

void NavigationBar::arrange()
{
    const int h = height();
    int left = kSideMargin;
    if (backButton_->isVisible()) {
        const QSize hint = backButton_->sizeHint();
        // A long back title is cut off at 260 points. With a hint of 300 the button takes 260, and
        // left becomes 12 + 260 + 8 = 280.
        const int width = std::min(hint.width(), 260);
        backButton_->setGeometry(left, (h - hint.height()) / 2, width, hint.height());
        left += width + kItemSpacing;
    }
    int right = width() - kSideMargin;
    if (item_) {
        // The first item ends up rightmost. In a bar 1024 wide the edge starts at 1012; an item
        // 100 wide goes to x = 912, and the next one ends at 904.
        for (QWidget* item : item_->rightItems()) {
            QSize size = item->size();
            // An item that has been given a size keeps it; otherwise its hint counts, but no less
            // than its minimum size.
            if (item->testAttribute(Qt::WA_Resized) == false || size.isEmpty()) {
                size = item->sizeHint().expandedTo(item->minimumSize());
            }
            size.setHeight(std::min(size.height(), h));
            right -= size.width();
            item->setGeometry(right, (h - size.height()) / 2, size.width(), size.height());
            right -= kItemSpacing;
        }
    }
    QWidget* centre = (item_ && item_->titleView()) ? item_->titleView() : titleLabel_;
    QSize size = centre->size();
    // The label is measured afresh each time, as its text changes with the screen and the
    // setGeometry() below marks it as resized.
    if (centre == titleLabel_ || !centre->testAttribute(Qt::WA_Resized) || size.isEmpty()) {
        size = centre->sizeHint();
    }
    size.setHeight(std::min(size.height(), h));
    size.setWidth(std::min(size.width(), width()));
    centre->setGeometry((width() - size.width()) / 2, (h - size.height()) / 2, size.width(), size.height());
    if (activityMark_->isVisible()) {
        // The mark is 10 wide and starts 20 before the title, which leaves a gap of 10, but it
        // never moves left of the end of the back button. A title 200 wide in a 1024 bar starts at
        // 412, so the mark goes to 392.
        activityMark_->move(std::max(left, centre->x() - 20), (h - activityMark_->height()) / 2);
    }
}

}  // namespace kivo
