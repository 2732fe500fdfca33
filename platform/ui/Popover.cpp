/*
 * Shows a content widget in a panel with an arrow, on top of a layer that covers the anchor's
 * canvas. presentFromView() builds layer and panel anew, places them and moves the content in;
 * close() takes the content out again before the layer goes. overlay_ doubles as the showing flag,
 * and as a QPointer it turns null by itself if the canvas deletes the layer. Both dismiss() and an
 * outside tap end in close() and emit their signals after it, so a slot finds the popover already
 * closed.
 */
#include "platform/ui/Popover.h"

#include "platform/core/Logging.h"
#include "platform/ui/TouchShield.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace kivo {
namespace {

constexpr int kArrow = 12;     // height of the arrow
constexpr int kMargin = 10;    // nearest the panel comes to the canvas edge
constexpr int kRadius = 10;

// Catches taps outside the panel.
class OutsideTapLayer : public TouchShield {
public:
    explicit OutsideTapLayer(QWidget* parent) : TouchShield(QStringLiteral("popoverOverlay"), parent) {}
    std::function<void()> onOutsideTap;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        if (onOutsideTap) {
            // Closing deletes this layer; let the event finish first.
            QMetaObject::invokeMethod(this, [callback = onOutsideTap] { callback(); }, Qt::QueuedConnection);
            // A second press before the queued call runs finds no callback, so the popover closes
            // once. The queued call has its own copy.
            onOutsideTap = nullptr;
        }
    }
};

// The white panel with its arrow, pointing up (panel below the anchor) or
// down (panel above it) at `arrowX`.
class PanelFrame : public QWidget {
public:
    explicit PanelFrame(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("popoverView")); }
    bool arrowUp = true;
    int arrowX = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it inside
        // the widget.
        const QRectF body = arrowUp ? QRectF(0.5, kArrow + 0.5, width() - 1, height() - kArrow - 1)
                                    : QRectF(0.5, 0.5, width() - 1, height() - kArrow - 1);
        QPainterPath path;
        path.addRoundedRect(body, kRadius, kRadius);
        QPainterPath arrow;
        // Keeps the arrow off the rounded corners. In a panel 200 wide the tip stays between 22
        // and 178, so an arrowX of 190 is drawn at 178.
        const qreal x = std::clamp<qreal>(arrowX, kRadius + kArrow, width() - kRadius - kArrow);
        if (arrowUp) {
            // The base reaches slightly into the body (13 against a top edge of 12.5), so that
            // united() merges both shapes into one outline with no line between them.
            arrow.moveTo(x - kArrow, kArrow + 1);
            arrow.lineTo(x, 0.5);
            arrow.lineTo(x + kArrow, kArrow + 1);
        } else {
            arrow.moveTo(x - kArrow, height() - kArrow - 1);
            arrow.lineTo(x, height() - 0.5);
            arrow.lineTo(x + kArrow, height() - kArrow - 1);
        }
        arrow.closeSubpath();
        path = path.united(arrow);
        painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
        painter.setBrush(Qt::white);
        painter.drawPath(path);
    }
};

}  // namespace

// Takes the content out of any parent it had, since from here on the popover deletes it.
Popover::Popover(QWidget* content, QObject* parent) : QObject(parent), content_(content)
{
    if (content_) {
        content_->hide();
        content_->setParent(nullptr);
    }
}

// The content goes first and on its own, so deleting the layer afterwards cannot delete it a
// second time.
Popover::~Popover()
{
    if (content_) {
        content_->setParent(nullptr);
        delete content_.data();
    }
    delete overlay_.data();
}

QWidget* Popover::contentWidget() const
{
    return content_;
}

QSize Popover::contentSize() const
{
    // An unset QSize is invalid, so passing QSize() to setContentSize() returns to the size hint.
    // A widget without a hint still gets at least 1 by 1.
    if (contentSize_.isValid()) {
        return contentSize_;
    }
    return content_ ? content_->sizeHint().expandedTo(QSize(1, 1)) : QSize(1, 1);
}

void Popover::setContentSize(const QSize& size)
{
    contentSize_ = size;
}

bool Popover::isShowing() const
{
    return overlay_ != nullptr;
}

QWidget* Popover::panel() const
{
    return panel_;
}

// The nearest widget named "canvas" wins, the anchor itself included; without one the anchor's
// window serves. The result is null just for a null anchor.
QWidget* Popover::canvasOf(QWidget* anchor)
{
    for (QWidget* w = anchor; w; w = w->parentWidget()) {
        if (w->objectName() == QLatin1String("canvas")) {
            return w;
        }
    }
    return anchor ? anchor->window() : nullptr;
}

void Popover::setPassthroughViews(const QList<QWidget*>& views)
{
    passthrough_.clear();
    for (QWidget* view : views) {
        passthrough_.append(view);
    }
}

void Popover::presentFromView(QWidget* anchor, Animated)
{
    if (isShowing() || !content_) {
        return;
    }
    QWidget* host = canvasOf(anchor);
    if (!host) {
        qCWarning(lcUi, "A popover needs a view to stand by");
        return;
    }
    auto* layer = new OutsideTapLayer(host);
    overlay_ = layer;
    layer->setGeometry(host->rect());
    layer->onOutsideTap = [self = QPointer<Popover>(this)] {
        // The call arrives queued, so the popover may have been deleted or dismissed since the
        // tap.
        if (self && self->isShowing()) {
            self->close();
            emit self->dismissedByOutsideTap();
            emit self->dismissed();
        }
    };
    // The host may delete the layer (its window closing); the content must
    // survive that, since the popover owns it.
    connect(layer, &QObject::destroyed, this, [this] {
        // destroyed() is emitted before the layer's children are deleted, so there is still time
        // to move the content out.
        if (content_) {
            content_->hide();
            content_->setParent(nullptr);
        }
    });

    auto* frame = new PanelFrame(layer);
    panel_ = frame;
    const QSize size = contentSize();
    const QRect anchorRect(anchor->mapTo(host, QPoint(0, 0)), anchor->size());
    const int panelWidth = size.width();
    const int panelHeight = size.height() + kArrow;
    // With a host 600 high and a panel of 212, an anchor ending at 49 gives 271, which fits below.
    // One from 510 to 549 gives 771, so the panel goes above, at 298. Below is also taken when
    // there is no room above.
    const bool below = anchorRect.bottom() + panelHeight + kMargin <= host->height() ||
                       anchorRect.top() - panelHeight < kMargin;
    // The inner max keeps the upper bound from falling under the lower one when the panel is wider
    // than the host. For example, host 400, panel 200 and anchor centre 380 want 280 and get 190.
    const int x = std::clamp(anchorRect.center().x() - panelWidth / 2, kMargin,
                             std::max(kMargin, host->width() - panelWidth - kMargin));
    const int y = below ? anchorRect.bottom() + 1 : anchorRect.top() - panelHeight;
    frame->arrowUp = below;
    frame->arrowX = anchorRect.center().x() - x;
    frame->setGeometry(x, y, panelWidth, panelHeight);
    content_->setParent(frame);
    content_->setGeometry(0, below ? kArrow : 0, size.width(), size.height());
    // Re-parenting hides a widget, so the content has to be shown again explicitly.
    content_->show();
    // The outside layer leaves holes over the passthrough views, so touches
    // there reach them.
    QRegion catching(layer->rect());
    for (const QPointer<QWidget>& view : passthrough_) {
        if (view && view->isVisible()) {
            catching -= QRect(view->mapTo(host, QPoint(0, 0)), view->size());
        }
    }
    if (catching != QRegion(layer->rect())) {
        layer->setMask(catching);
    }
    layer->show();
    layer->raise();
}

void Popover::dismiss(Animated)
{
    if (isShowing()) {
        close();
        emit dismissed();
    }
}

// Safe to call when nothing shows. deleteLater() lets an event still running in the layer finish,
// while clearing overlay_ makes isShowing() false at once.
void Popover::close()
{
    if (content_) {
        content_->hide();
        content_->setParent(nullptr);
    }
    if (overlay_) {
        overlay_->hide();
        overlay_->deleteLater();
        overlay_ = nullptr;
    }
    panel_ = nullptr;
}

}  // namespace kivo
