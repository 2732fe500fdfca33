/*
 * Draws one key of the on-screen keyboard and sets it up as a button. The constructor copies the
 * key's spec, which from then on decides its colours and what is drawn on it. Painting picks one
 * of two stored pixmaps by whether the button is down, has drawCap fill it when it is missing or
 * of another size, and copies it to the widget.
 */
#include "platform/ui/KeyboardKey.h"

#include "util/Fonts.h"

#include <QPainter>
#include <QPainterPath>

namespace kivo {

namespace {

// Resting and pressed key caps. Letters are dark on white and turn grey
// under the finger; the command keys are dark on grey and turn white.
const QColor kLetterCap(0xff, 0xff, 0xff);
const QColor kLetterCapPressed(0x8e, 0x94, 0x9e);
const QColor kCommandCap(0xa7, 0xae, 0xb8);
const QColor kCommandCapPressed(0xff, 0xff, 0xff);
const QColor kLabel(0x11, 0x11, 0x11);
const QColor kShadow(0x88, 0x8c, 0x94);

void drawBackspace(QPainter& painter, const QRectF& area, const QColor& color)
{
    // A pentagon pointing left with a cross in it.
    const QPointF c = area.center();
    const qreal h = 22;
    const qreal w = 34;
    QPainterPath shape;
    shape.moveTo(c.x() - w / 2, c.y());
    // The tip is 11 points deep and half the height is also 11, so both slanted edges run at 45
    // degrees.
    shape.lineTo(c.x() - w / 2 + 11, c.y() - h / 2);
    shape.lineTo(c.x() + w / 2, c.y() - h / 2);
    shape.lineTo(c.x() + w / 2, c.y() + h / 2);
    shape.lineTo(c.x() - w / 2 + 11, c.y() + h / 2);
    shape.closeSubpath();
    painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    // Behind the tip the body runs from 6 left of the centre to 17 right of it, so the cross sits
    // 4 to the right to look centred.
    const QPointF x(c.x() + 4, c.y());
    painter.drawLine(x + QPointF(-5, -5), x + QPointF(5, 5));
    painter.drawLine(x + QPointF(-5, 5), x + QPointF(5, -5));
}

void drawHide(QPainter& painter, const QRectF& area, const QColor& color)
{
    // A small keyboard above a downward chevron.
    const QPointF c = area.center();
    const QRectF board(c.x() - 17, c.y() - 15, 34, 20);
    painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(board, 3, 3);
    painter.setBrush(color);
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 5; ++col) {
            painter.drawRect(QRectF(board.left() + 4 + col * 5.6, board.top() + 4 + row * 5, 3, 3));
        }
    }
    painter.drawRect(QRectF(board.left() + 9, board.top() + 14, 16, 2.5));
    painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(QPolygonF({QPointF(c.x() - 6, c.y() + 10), QPointF(c.x(), c.y() + 15),
                                    QPointF(c.x() + 6, c.y() + 10)}));
}

}  // namespace

KeyboardKey::KeyboardKey(const KeyboardKeySpec& spec, QWidget* parent) : QAbstractButton(parent), spec_(spec)
{
    setObjectName(spec.name);
    setText(spec.label);
    setFocusPolicy(Qt::NoFocus);
    setFont(Fonts::helveticaNeue(24));
    if (spec.kind == KeyboardKeySpec::Kind::Backspace) {
        // Qt repeats the button's signals while it is held: first after 450 ms, then at intervals
        // of 90 ms, about eleven times a second.
        setAutoRepeat(true);
        setAutoRepeatDelay(kRepeatDelayMs);
        setAutoRepeatInterval(kRepeatIntervalMs);
    }
}

KeyboardKey::~KeyboardKey() = default;

bool KeyboardKey::isCommandKey() const
{
    return spec_.kind != KeyboardKeySpec::Kind::Character;
}

QColor KeyboardKey::backgroundColor(bool pressed) const
{
    if (isCommandKey()) {
        return pressed ? kCommandCapPressed : kCommandCap;
    }
    return pressed ? kLetterCapPressed : kLetterCap;
}

// One label colour serves all four caps, so a new cap colour has to be light enough for it; the
// darkest, kLetterCapPressed, gives about 6:1.
QColor KeyboardKey::labelColor(bool /*pressed*/) const
{
    return kLabel;
}

void KeyboardKey::paintEvent(QPaintEvent* /*event*/)
{
    // The list above the keyboard repaints on every keystroke and the
    // keyboard with it; each key draws its cap once per state and size and
    // then only copies it.
    const bool pressed = isDown();
    QPixmap& cached = pressed ? pressedCap_ : restingCap_;
    const qreal ratio = devicePixelRatioF();
    // The pixmap is measured in device pixels: a key of 70 by 56 points at a ratio of 2 needs 140
    // by 112. Size is all that is compared, so any other change to the look must clear both
    // pixmaps.
    if (cached.isNull() || cached.size() != size() * ratio) {
        cached = QPixmap(size() * ratio);
        cached.setDevicePixelRatio(ratio);
        cached.fill(Qt::transparent);
        QPainter capPainter(&cached);
        drawCap(capPainter, pressed);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, cached);
}

void KeyboardKey::drawCap(QPainter& painter, bool pressed) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom gives up 1.5 points so that the shadow, moved down by as much, ends exactly at
    // the widget's edge instead of being cut off.
    const QRectF cap = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kShadow);
    painter.drawRoundedRect(cap.translated(0, 1.5), 6, 6);
    painter.setBrush(backgroundColor(pressed));
    painter.drawRoundedRect(cap, 6, 6);

    const QColor color = labelColor(pressed);
    switch (spec_.kind) {
    case KeyboardKeySpec::Kind::Backspace:
        drawBackspace(painter, cap, color);
        break;
    case KeyboardKeySpec::Kind::Hide:
        drawHide(painter, cap, color);
        break;
    case KeyboardKeySpec::Kind::Character:
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(cap, Qt::AlignCenter, spec_.label);
        break;
    }
}

}  // namespace kivo
