#include "platform/ui/ScrollView.h"

#include <QChildEvent>
#include <QEvent>
#include <QScrollBar>
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>

namespace kivo {

ScrollView::ScrollView(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Scrolled by the finger, and by the keypad as its ring moves: never a
    // focus stop of its own, for the keyboard or a screen reader.
    setFocusPolicy(Qt::NoFocus);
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

    // A finger drag anywhere on the page scrolls it, also when it starts on a
    // button: the events of the whole window pass by this view first.
    qApp->installEventFilter(this);
}

ScrollView::~ScrollView()
{
    qApp->removeEventFilter(this);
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

bool ScrollView::handleDrag(QWidget* receiver, QMouseEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() == Qt::LeftButton && viewport()->isAncestorOf(receiver)) {
            pressed_ = receiver;
            pressPoint_ = event->globalPosition().toPoint();
            pressValue_ = verticalScrollBar()->value();
            dragging_ = false;
        }
        return false;
    case QEvent::MouseMove: {
        if (!pressed_ || !(event->buttons() & Qt::LeftButton)) {
            return false;
        }
        const int dy = event->globalPosition().toPoint().y() - pressPoint_.y();
        if (!dragging_ && std::abs(dy) >= kDragStartDistance) {
            dragging_ = true;
        }
        if (dragging_) {
            verticalScrollBar()->setValue(pressValue_ - dy);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        if (!pressed_ || event->button() != Qt::LeftButton) {
            return false;
        }
        QPointer<QWidget> pressed = pressed_;
        const bool dragged = dragging_;
        pressed_.clear();
        dragging_ = false;
        if (!dragged) {
            return false;
        }
        // A drag is no tap: the pressed view gets its release far outside
        // itself, so a button lets go without clicking.
        if (pressed) {
            QMouseEvent away(QEvent::MouseButtonRelease, QPointF(-10000, -10000), QPointF(-10000, -10000),
                             Qt::LeftButton, Qt::NoButton, event->modifiers());
            QCoreApplication::sendEvent(pressed, &away);
        }
        return true;
    }
    default:
        return false;
    }
}

bool ScrollView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) &&
        watched->isWidgetType() && isVisible()) {
        if (handleDrag(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event))) {
            return true;
        }
    }
    // Children are placed by the content's layout as events run; the height
    // follows once they are placed, so every move, resize, show or hide of a
    // direct child asks for one fitting pass.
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
