/*
 * Lays a thin bar over a viewport, its length and place mirroring the visible share of the
 * content. Each show() recomputes the geometry and restarts a single-shot timer, which hides the
 * bar once the calls stop.
 */
#include "platform/ui/ScrollIndicator.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace kivo {

namespace {

constexpr int kThickness = 3;
constexpr int kMargin = 3;
constexpr int kLingerMilliseconds = 600;

}  // namespace

ScrollIndicator::ScrollIndicator(QWidget* viewport, QObject* parent)
    : QObject(parent), viewport_(viewport), bar_(new QWidget(viewport)), fade_(new QTimer(this))
{
    bar_->setObjectName(QStringLiteral("scrollIndicator"));
    // Presses on the bar reach the content under it.
    bar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar_->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 110); border-radius: 1px;"));
    bar_->hide();
    fade_->setSingleShot(true);
    fade_->setInterval(kLingerMilliseconds);
    connect(fade_, &QTimer::timeout, bar_, &QWidget::hide);
}

void ScrollIndicator::show(Axis axis, qreal viewExtent, qreal contentExtent, qreal offset)
{
    if (contentExtent <= viewExtent || viewExtent <= 2 * kMargin) {
        bar_->hide();
        return;
    }
    const qreal track = viewExtent - 2 * kMargin;
    // A view of 406 over content of 1624 gives a track of 400 and a length of 100; offset 609 is
    // half the travel, so the position is 3 + 300 * 0.5 = 153.
    const qreal length = std::max<qreal>(24, track * viewExtent / contentExtent);
    const qreal travel = contentExtent - viewExtent;
    const qreal position = kMargin + (track - length) * std::clamp<qreal>(offset / travel, 0, 1);
    if (axis == Axis::Vertical) {
        bar_->setGeometry(viewport_->width() - kThickness - kMargin, int(position), kThickness, int(length));
    } else {
        bar_->setGeometry(int(position), viewport_->height() - kThickness - kMargin, int(length), kThickness);
    }
    bar_->show();
    bar_->raise();
    fade_->start();
}

}  // namespace kivo
