/*
 * Shows an on-screen keyboard docked along the bottom of a host widget and turns taps on its keys
 * into Qt key events for one attached text field. A host's keyboard is found again by its object
 * name, or made on first demand. Attaching a field builds the keys for the user's language and the
 * field's keyboard type, lays them out and shows the board; detaching hides it. Both take the
 * board's frame before the change and compare it afterwards, so that the fields concerned hear of
 * a real move only.
 */
#include "platform/ui/Keyboard.h"

#include "platform/core/LanguageUtil.h"
#include "platform/ui/KeyboardKey.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace kivo {

namespace {

const QColor kBoard(0xce, 0xd2, 0xd9);
const QColor kBoardEdge(0xa8, 0xad, 0xb6);

// The key code a physical keyboard gives for a character: its upper-case
// form for Latin-1, which is how Qt numbers those keys.
int keyCodeFor(QChar c)
{
    // For example, 'a' gives 0x41, the code of Qt::Key_A. The upper-case form is what counts: 'ÿ'
    // is Latin-1 but its capital is U+0178, so it gives Key_unknown, and the event's text alone
    // carries the character.
    const int code = c.toUpper().unicode();
    return code <= 0xff ? code : int(Qt::Key_unknown);
}

// Turns an sRGB channel from 0 to 1 into linear light, as luminance needs; 0.5 becomes about 0.21.
double linear(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color)
{
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

}  // namespace

Keyboard::Keyboard(QWidget* host) : QWidget(host), host_(host)
{
    setObjectName(QStringLiteral("keyboard"));
    // Tapping the board must not take the focus from the field being typed in.
    setFocusPolicy(Qt::NoFocus);
    // paintEvent fills the whole rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
    host->installEventFilter(this);
}

Keyboard::~Keyboard() = default;

QWidget* Keyboard::hostFor(const QWidget* view)
{
    QWidget* top = view->window();
    if (auto* window = qobject_cast<Window*>(top)) {
        return window->canvas();
    }
    // A canvas shown scaled sits in a graphics scene as a top-level widget
    // of its own.
    return top;
}

Keyboard* Keyboard::existingFor(const QWidget* view)
{
    // The name must match the one set in the constructor. Only direct children count, so a
    // keyboard deeper in the widget tree is not mistaken for this host's.
    return hostFor(view)->findChild<Keyboard*>(QStringLiteral("keyboard"), Qt::FindDirectChildrenOnly);
}

Keyboard* Keyboard::forView(QWidget* view)
{
    if (Keyboard* keyboard = existingFor(view)) {
        return keyboard;
    }
    // The host becomes the parent and so owns the keyboard.
    return new Keyboard(hostFor(view));
}

TextField* Keyboard::client() const
{
    return client_;
}

void Keyboard::attach(TextField* field)
{
    if (field == nullptr) {
        return;
    }
    // Taken before anything changes; read later, it would equal the end frame and no field would
    // be told.
    const QRect begin = frameInHost();
    QPointer<TextField> previous;
    // Attaching the current field again skips this, so its destroyed signal is not connected
    // twice.
    if (client_ != field) {
        if (client_) {
            // Without this, the former field's destruction would clear the new client and hide the
            // board under it.
            disconnect(client_, nullptr, this, nullptr);
            previous = client_;
        }
        client_ = field;
        connect(field, &QObject::destroyed, this, [this] {
            // The field is going: nobody is left to tell.
            client_ = nullptr;
            hide();
        });
    }
    // The layout must be in place before arrange, which takes the board's height and the key sizes
    // from it.
    rebuild(LanguageUtil::userLanguage(), field->keyboardType());
    arrange();
    show();
    raise();
    tellFrameChange(begin, previous);
}

void Keyboard::detach(TextField* field)
{
    // A field that is no longer the client changes nothing, so a late detach cannot hide the board
    // after another field has attached.
    if (field == nullptr || client_ != field) {
        return;
    }
    const QRect begin = frameInHost();
    disconnect(field, nullptr, this, nullptr);
    client_ = nullptr;
    hide();
    tellFrameChange(begin, field);
}

KeyboardKey* Keyboard::key(const QString& name) const
{
    for (KeyboardKey* key : keys_) {
        if (key->objectName() == name) {
            return key;
        }
    }
    return nullptr;
}

QList<KeyboardKey*> Keyboard::keys() const
{
    return keys_;
}

// Stops at the first character without a key on the current layout; the characters before it have
// already been typed.
bool Keyboard::tapKeys(const QString& text)
{
    for (QChar c : text) {
        KeyboardKey* found = key(KeyboardLayout::keyName(c));
        if (found == nullptr) {
            return false;
        }
        found->click();
    }
    return true;
}

int Keyboard::boardHeight() const
{
    const int rows = int(layout_.rows.size());
    // Gaps lie only between rows: four rows take four key heights, three gaps and the padding
    // above and below.
    return 2 * kPadding + rows * kKeyHeight + qMax(0, rows - 1) * kKeyGap;
}

QRect Keyboard::frameInHost() const
{
    if (!host_ || !built_) {
        return {};
    }
    const int h = boardHeight();
    // A hidden board counts as lying just below the host, at its full size. With a host 800 high
    // and a board of 300, the top is 500 when shown and 800 when hidden.
    const int top = isVisibleTo(host_) ? host_->height() - h : host_->height();
    return QRect(0, top, host_->width(), h);
}

void Keyboard::rebuild(const QString& language, KeyboardType type)
{
    const KeyboardLayout wanted = KeyboardLayout::forLanguage(language, type);
    // The same language and type keep the existing keys, so moving between like fields makes no
    // new widgets.
    if (built_ && wanted.language == layout_.language && wanted.type == layout_.type) {
        return;
    }
    qDeleteAll(keys_);
    keys_.clear();
    layout_ = wanted;
    built_ = true;
    for (const auto& row : layout_.rows) {
        for (const KeyboardKeySpec& spec : row) {
            auto* key = new KeyboardKey(spec, this);
            connect(key, &QAbstractButton::clicked, this, [this, key] { keyClicked(key); });
            // Children added to a parent that is already visible stay hidden until shown.
            key->show();
            // Keys are stored row by row in layout order; arrange walks the list with a single
            // index and relies on it.
            keys_.append(key);
        }
    }
}

void Keyboard::arrange()
{
    if (!host_) {
        return;
    }
    const QRect docked(0, host_->height() - boardHeight(), host_->width(), boardHeight());
    setGeometry(docked);
    int index = 0;
    int y = kPadding;
    for (const auto& row : layout_.rows) {
        qreal rowWidth = 0;
        for (const KeyboardKeySpec& spec : row) {
            rowWidth += spec.units * kKeyUnit;
        }
        rowWidth += (row.size() - 1) * kKeyGap;
        // Each row is centred by itself. The position stays fractional and is rounded per key, so
        // rounding errors do not add up along the row.
        qreal x = (width() - rowWidth) / 2;
        for (const KeyboardKeySpec& spec : row) {
            const qreal w = spec.units * kKeyUnit;
            keys_[index++]->setGeometry(QRect(qRound(x), y, qRound(w), kKeyHeight));
            x += w + kKeyGap;
        }
        y += kKeyHeight + kKeyGap;
    }
}

void Keyboard::keyClicked(KeyboardKey* key)
{
    TextField* field = client_;
    if (field == nullptr) {
        return;
    }
    const KeyboardKeySpec& spec = key->spec();
    switch (spec.kind) {
    case KeyboardKeySpec::Kind::Hide:
        // The board does not hide itself here; it asks the field to give up its first responder
        // role.
        field->resignFirstResponder();
        return;
    case KeyboardKeySpec::Kind::Backspace: {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &release);
        return;
    }
    case KeyboardKeySpec::Kind::Character: {
        // The first character gives the key code while the whole text goes into the event, so a
        // character key's text must not be empty.
        const int code = keyCodeFor(spec.text.at(0));
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, spec.text);
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, spec.text);
        QCoreApplication::sendEvent(field, &release);
        return;
    }
    }
}

void Keyboard::tellFrameChange(const QRect& begin, TextField* released)
{
    const QRect end = frameInHost();
    // Moving from one field to another with the board in the same place sends no signal.
    if (begin == end) {
        return;
    }
    // The released field hears of the change too, but not twice when it is still the client.
    if (released != nullptr && released != client_) {
        emit released->keyboardFrameChanged(begin, end);
    }
    if (client_) {
        emit client_->keyboardFrameChanged(begin, end);
    }
}

double Keyboard::contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter: equal colours
    // give 1, black and white 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool Keyboard::eventFilter(QObject* watched, QEvent* event)
{
    // A hidden board is left alone, since attach arranges it again before showing it.
    if (watched == host_ && event->type() == QEvent::Resize && isVisibleTo(host_)) {
        const QRect begin = frameInHost();
        arrange();
        tellFrameChange(begin, nullptr);
    }
    return QWidget::eventFilter(watched, event);
}

void Keyboard::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBoard);
    painter.setPen(kBoardEdge);
    painter.drawLine(0, 0, width(), 0);
}

}  // namespace kivo
