#pragma once

#include "platform/ui/KeyboardLayout.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

namespace kivo {

class KeyboardKey;
class TextField;

// The kiosk's own on-screen keyboard, drawn by the kiosk (no input-method
// framework). While a TextField is the first responder the keyboard is
// docked at the bottom of the canvas, across its whole width, in the layout
// of the run-time language (LanguageUtil), read afresh every time it shows,
// and types into that field by sending it the key events a physical keyboard
// would. Keys are at least kMinimumKeySize points square; see KeyboardLayout
// for the rows and the keys' object names.
//
// Every time the keyboard appears, changes its frame (another language or
// field type) or hides, its client field emits
// TextField::keyboardFrameChanged with the frames before and after in canvas
// points; a field the keyboard lets go of for another one is told too. So a
// screen connects to its own field, which exists before the keyboard does. A
// hidden keyboard's frame lies just below the canvas.
//
// Ownership: one keyboard per canvas, a child of it, made on first use;
// it borrows its client field and lets go of it when the field goes.
// Threads: the main thread only, like every widget.
class Keyboard : public QWidget {
    Q_OBJECT
public:
    ~Keyboard() override;

    // The keyboard of the canvas `view` is drawn on, made when missing.
    static Keyboard* forView(QWidget* view);
    // The same, or null when none has been made yet.
    static Keyboard* existingFor(const QWidget* view);
    // The widget a keyboard docks in for `view`: the kiosk window's canvas,
    // else the view's top-level widget.
    static QWidget* hostFor(const QWidget* view);

    // Makes `field` the one the keys type into and shows the keyboard in the
    // current language and the field's keyboard type.
    void attach(TextField* field);
    // Puts the keyboard away when `field` is its client; otherwise nothing.
    void detach(TextField* field);
    TextField* client() const;

    const KeyboardLayout& keyboardLayout() const { return layout_; }
    QString language() const { return layout_.language; }
    KeyboardKey* key(const QString& name) const;
    QList<KeyboardKey*> keys() const;

    // Taps the key of each character of `text` in turn, as the tour and
    // demos do; stops at a character the current layout has no key for and
    // returns false.
    bool tapKeys(const QString& text);

    // The frame in canvas points: docked while shown, below the canvas when
    // hidden.
    QRect frameInHost() const;

    // The contrast ratio of two colours by the WCAG formula (1 to 21).
    static double contrastRatio(const QColor& a, const QColor& b);

    static constexpr int kMinimumKeySize = 56;
    static constexpr int kKeyUnit = 70;
    static constexpr int kKeyHeight = 56;
    static constexpr int kKeyGap = 6;
    static constexpr int kPadding = 6;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit Keyboard(QWidget* host);

    void rebuild(const QString& language, KeyboardType type);
    void arrange();
    int boardHeight() const;
    void keyClicked(KeyboardKey* key);
    // Tells the client, and `released` (a field just let go of) when it is
    // another, of a frame change from `begin`; nothing when the frame stayed.
    void tellFrameChange(const QRect& begin, TextField* released);

    QPointer<QWidget> host_;
    QPointer<TextField> client_;
    KeyboardLayout layout_;
    bool built_ = false;
    QList<KeyboardKey*> keys_;
};

}  // namespace kivo
