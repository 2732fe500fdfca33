/*
 * Lays a dimming layer over the host widget, with a centred box that subclasses fill through
 * makeLabel() and makeButton(). One single-shot timer decides how long the layer lives: presses
 * and keys reach touched(), which restarts it, and its timeout ends in close(). Event filters on
 * the host and the application supply the resizes and keys that the layer would not receive
 * itself.
 */
#include "staff/StaffOverlay.h"

#include "screenbase/Labels.h"
#include "util/Fonts.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace kivo {

StaffOverlay::StaffOverlay(QWidget* host, const QString& name, std::chrono::milliseconds idle)
    : QWidget(host), host_(host)
{
    setObjectName(name);
    setAttribute(Qt::WA_NoMousePropagation);
    box_ = new QFrame(this);
    box_->setObjectName(name + QStringLiteral("Box"));
    // Matched by object name, because QLabel is a QFrame too and would otherwise get the border
    // and background. The name must therefore be set before this line.
    box_->setStyleSheet(QStringLiteral(
        "QFrame#%1 { background: #1b1420; border: 1px solid #c6a15b; border-radius: 18px; }"
        "QPushButton { color: #f6f1ea; background: #2c2230; border: 1px solid #5a4a3a; border-radius: 12px; }"
        "QPushButton:pressed { background: #45364a; }"
        "QPushButton:disabled { color: #6d6470; border-color: #3a3040; }"
        "QPushButton[primary=\"true\"] { color: #0d0d0f; background: #c6a15b; border: none; }"
        "QPushButton[primary=\"true\"]:pressed { background: #a8843f; }"
        "QPushButton[primary=\"true\"]:disabled { color: #6d6470; background: #3a3040; }")
                            .arg(box_->objectName()));
    idle_.setSingleShot(true);
    idle_.setInterval(idle);
    // closedUntouched() comes before closed(), so a listener can tell an idle close from a
    // requested one.
    connect(&idle_, &QTimer::timeout, this, [this] {
        emit closedUntouched();
        close();
    });
    if (host) {
        setGeometry(host->rect());
        host->installEventFilter(this);
    }
    // The keypad's keys go to whatever has the focus, and the keypad takes
    // them before any widget: watched for the whole application.
    qApp->installEventFilter(this);
    idle_.start();
}

void StaffOverlay::close()
{
    // A second call, even from a slot of closed(), does nothing, so closed() is emitted once.
    if (closing_) {
        return;
    }
    closing_ = true;
    idle_.stop();
    hide();
    emit closed();
    // Deferred, because close() may run inside a click handler of one of the layer's own buttons.
    deleteLater();
}

void StaffOverlay::setIdleTime(std::chrono::milliseconds idle)
{
    idle_.setInterval(idle);
    if (!closing_) {
        idle_.start();
    }
}

std::chrono::milliseconds StaffOverlay::idleTime() const
{
    return idle_.intervalAsDuration();
}

void StaffOverlay::touched()
{
    if (!closing_) {
        idle_.start();
    }
}

QLabel* StaffOverlay::makeLabel(const QString& name, const QString& text, int size, const QColor& colour)
{
    QLabel* label = makePaletteLabel(box_, name, Fonts::avenirMedium(size), colour);
    // Plain text shows markup characters in a value as they are.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setText(text);
    return label;
}

QPushButton* StaffOverlay::makeButton(const QString& name, const QString& text, bool primary)
{
    auto* button = new QPushButton(text, box_);
    button->setObjectName(name);
    button->setFont(Fonts::avenirHeavy(17));
    // Without focus, a pressed button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty("primary", primary);
    // Every touch of a button keeps the layer open a while longer.
    button->installEventFilter(this);
    return button;
}

bool StaffOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && event->type() == QEvent::Resize) {
        setGeometry(host_->rect());
    } else if (event->type() == QEvent::KeyPress) {
        // The application filter sees keys sent to other windows too; those do not count.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && widget->window() == window()) {
            touched();
        }
    } else if (watched != host_ && event->type() == QEvent::MouseButtonPress) {
        touched();
    }
    // The base class returns false, so watched events still reach their receivers.
    return QWidget::eventFilter(watched, event);
}

void StaffOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(8, 6, 10, 200));
}

void StaffOverlay::resizeEvent(QResizeEvent*)
{
    // Centres the box at whatever size the subclass gave it: a 720 by 640 box in a 1080 by 1920
    // layer goes to (180, 640).
    box_->move((width() - box_->width()) / 2, (height() - box_->height()) / 2);
}

void StaffOverlay::mousePressEvent(QMouseEvent* event)
{
    touched();
    event->accept();
}

void StaffOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

}  // namespace kivo
