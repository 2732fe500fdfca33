/*
 * Keeps a two-coloured frame round one widget of the canvas. track() moves an event filter to the
 * new target, the filter calls follow() when the target moves, resizes, shows or hides, and
 * follow() sets the ring's geometry, so paintEvent() only has to draw along its own edges.
 */
#include "platform/ui/FocusRing.h"

#include "platform/ui/KeypadTarget.h"

#include <QEvent>
#include <QPainter>

namespace kivo {

FocusRing::FocusRing(QWidget* canvas) : QWidget(canvas)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

QColor FocusRing::innerColor()
{
    return QColor(0xff, 0xd4, 0x00);
}

QColor FocusRing::outerColor()
{
    return QColor(0x00, 0x00, 0x00);
}

void FocusRing::track(QWidget* target)
{
    // Tracking the same target again skips the filter change but still calls follow(), which
    // re-places the ring when only the target's current keypad part has changed.
    if (target_ != target) {
        if (target_) {
            target_->removeEventFilter(this);
        }
        target_ = target;
        if (target_) {
            target_->installEventFilter(this);
        }
    }
    follow();
}

void FocusRing::follow()
{
    QWidget* canvas = parentWidget();
    // The QPointer turns null when the target is destroyed, so the ring hides instead of reading a
    // dead widget.
    if (!target_ || canvas == nullptr || !target_->isVisibleTo(canvas)) {
        hide();
        return;
    }
    QRect frame(target_->mapTo(canvas, QPoint(0, 0)), target_->size());
    // A target drawn in parts is framed round the part the keypad is on.
    if (const auto* target = dynamic_cast<const KeypadTarget*>(target_.data())) {
        const QRect part = target->keypadPartRect(target->keypadCurrentPart());
        if (!part.isEmpty()) {
            frame = part.translated(frame.topLeft());
        }
    }
    // The ring lies just outside the element, kept on the canvas.
    setGeometry(frame.adjusted(-kWidth, -kWidth, kWidth, kWidth).intersected(canvas->rect()));
    show();
    raise();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            follow();
            break;
        default:
            break;
        }
    }
    // The base filter returns false, so the target still receives its event.
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*)
{
    ++paints_;
    QPainter painter(this);
    const QRect outer = rect();
    // With kWidth 6, half is 3: black fills the outermost 3 points, yellow the next 3, and the
    // middle stays unpainted so the element shows through.
    const int half = kWidth / 2;
    painter.setPen(Qt::NoPen);
    // Outer black ring, then the yellow one inside it.
    QRegion ring(outer);
    ring -= QRegion(outer.adjusted(half, half, -half, -half));
    painter.setClipRegion(ring);
    painter.fillRect(outer, outerColor());
    QRegion inner(outer.adjusted(half, half, -half, -half));
    inner -= QRegion(outer.adjusted(kWidth, kWidth, -kWidth, -kWidth));
    painter.setClipRegion(inner);
    painter.fillRect(outer, innerColor());
}

}  // namespace kivo
