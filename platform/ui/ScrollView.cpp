#include "platform/ui/ScrollView.h"

#include <QChildEvent>
#include <QEvent>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>
#include <QTimer>

#include <cmath>

namespace kivo {

ScrollView::ScrollView(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);

    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("contentView"));
    content_->setAutoFillBackground(false);
    content_->installEventFilter(this);
    setWidget(content_);

    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(viewport());
    QScrollerProperties properties = scroller->scrollerProperties();
    // As in the lists: a quick tap still reaches a button, a drag scrolls.
    properties.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0.1);
    properties.setScrollMetric(QScrollerProperties::DragStartDistance, 0.003);
    properties.setScrollMetric(QScrollerProperties::DecelerationFactor, 0.2);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    scroller->setScrollerProperties(properties);
}

ScrollView::~ScrollView()
{
    QScroller::ungrabGesture(viewport());
    if (content_) {
        content_->removeEventFilter(this);
    }
}

void ScrollView::setContentBottomInset(qreal inset)
{
    bottomInset_ = inset;
    fitContent();
}

int ScrollView::fittingContentHeight() const
{
    int bottom = 0;
    if (content_) {
        for (QObject* object : content_->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child != nullptr && !child->isHidden()) {
                bottom = std::max(bottom, child->geometry().bottom() + 1);
            }
        }
    }
    return bottom + static_cast<int>(std::lround(bottomInset_));
}

void ScrollView::fitContent()
{
    if (!content_ || fitting_) {
        return;
    }
    fitting_ = true;
    const QSize size(viewport()->width(), fittingContentHeight());
    if (content_->size() != size) {
        content_->resize(size);
    }
    fitting_ = false;
}

void ScrollView::queueFit()
{
    if (fitQueued_) {
        return;
    }
    fitQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        fitQueued_ = false;
        fitContent();
    });
}

bool ScrollView::eventFilter(QObject* watched, QEvent* event)
{
    // Children are placed by the content's layout as events run; the height
    // follows once they are placed, so every move, resize, show or hide of a
    // direct child asks for one fitting pass.
    const QEvent::Type type = event->type();
    if (watched == content_) {
        if (type == QEvent::ChildAdded || type == QEvent::ChildRemoved) {
            auto* change = static_cast<QChildEvent*>(event);
            if (change->child()->isWidgetType()) {
                if (type == QEvent::ChildAdded) {
                    change->child()->installEventFilter(this);
                }
                queueFit();
            }
        } else if (type == QEvent::LayoutRequest) {
            queueFit();
        }
    } else if (watched->parent() == content_ &&
               (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)) {
        queueFit();
    }
    return QScrollArea::eventFilter(watched, event);
}

void ScrollView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    fitContent();
}

}  // namespace kivo
