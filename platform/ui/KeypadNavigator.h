#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QKeyEvent;
class QWidget;

namespace kivo {

class FocusRing;
class NavigationController;
class SpeechService;
class TextScale;

// Operation without touch: the kiosk's keypad (arrows, select, back, help,
// volume; a USB device that sends ordinary keys) moves a focus ring over the
// elements of the screen in reading order (FocusOrder) and speaks them.
//
// The first key a customer presses starts accessible mode: the ring shows,
// speech starts, accessibleModeChanged(true) asks for more time. From then on:
//   Up, Down, Left, Right    the previous or next element; inside a list,
//                            grid or keyboard, the neighbour that way (rows
//                            for up and down), leaving it past its edge;
//                            on the wheel, left and right turn it
//   Return, Enter, Select    activates: presses the button, enters a list
//                            or keyboard, taps the item or types the key
//                            (saying it again), types in a text field
//   Escape, Back; Backspace  leaves the list or keyboard, closes a popover
//   when not typing          or a panel (one that takes Escape closes
//                            itself), else goes back one screen
//   F1, Help                 says where the customer is and what to do
//   F2, Play                 reads the page in reading order
//   F3                       large text on or off (TextScale), said so
//   Volume up and down, + -  the speech volume, by a tenth
// Other keys go on to the focused field (typing). A new screen, alert or
// panel is announced (its name or texts, then the element the ring is on);
// a text a widget announces of its own accord (Announcement) is spoken.
// endAccessibleMode() ends it (the customer has left). While the ring is on
// a widget whose kPrivateSpeech property is true (a PIN key), what is said is
// marked private, so no speech file records the keys a secret was typed with.
//
// Ownership: borrows the navigation controller, the speech service and the
// text scale (none: F3 does nothing); owns its ring (a child of the canvas).
// Threads: main thread only.
class KeypadNavigator : public QObject {
    Q_OBJECT
public:
    static const char* const kPrivateSpeech;

    KeypadNavigator(NavigationController* navigation, SpeechService* speech, TextScale* textScale = nullptr,
                    QObject* parent = nullptr);
    ~KeypadNavigator() override;

    bool isAccessibleMode() const { return accessible_; }
    void startAccessibleMode();
    void endAccessibleMode();

    // The element the ring is on (inside a unit: the member); null if none.
    QWidget* focused() const;
    // The list, grid or keyboard entered; null when none.
    QWidget* enteredUnit() const;
    FocusRing* ring() const;

    // Handles one key as the keypad's; false for a key it leaves alone.
    bool handleKey(int key);

signals:
    void accessibleModeChanged(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* canvas() const;
    void refreshScope(bool announce);
    void scheduleRefresh();
    void focusOn(QWidget* widget, bool speak);
    void move(int step, int rows);
    void activate();
    void confirmActivation(QWidget* widget);
    void back();
    void help();
    void changeVolume(double by);
    void toggleLargeText();
    void say(const QString& text);
    QString placeName() const;
    QList<QWidget*> screensBelow() const;
    bool isTyping() const;

    QPointer<NavigationController> navigation_;
    QPointer<SpeechService> speech_;
    QPointer<TextScale> textScale_;
    QPointer<FocusRing> ring_;
    QPointer<QWidget> scope_;
    QPointer<QObject> screen_;
    QPointer<QWidget> focused_;
    QPointer<QWidget> unit_;
    int member_ = -1;
    bool accessible_ = false;
    bool refreshQueued_ = false;
};

}  // namespace kivo
