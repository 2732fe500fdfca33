#pragma once

#include <QEvent>
#include <QString>

class QWidget;

namespace kivo {

// A text the keypad's speech says of its own accord, such as a panel's
// result line ("Your e-mail has been sent."), sent by the widget that shows
// it. The keypad navigator takes it from Qt's dispatch and speaks it while
// accessible mode is on; with no navigator, or the mode off, nothing
// happens. The widgets that show such texts lie in folders above the part
// that owns the navigator, so they announce through the widget they show the
// text in rather than by naming who speaks.
//
// Threads: send() on the main thread only, like the widgets that announce.
class Announcement : public QEvent {
public:
    explicit Announcement(QString text);

    const QString& text() const { return text_; }

    static QEvent::Type eventType();

    // Sends `text` as spoken by `source`, at once; an empty text is not sent.
    static void send(QWidget* source, const QString& text);

private:
    QString text_;
};

}  // namespace kivo
