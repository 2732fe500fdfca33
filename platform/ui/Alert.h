#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace kivo {

// A message with a title and one or more buttons, modal over the kiosk's
// canvas: the rest of the screen is dimmed and takes no touches until a
// button is tapped. Only one alert is on screen at a time: showing another
// while one shows does nothing (alerts are not stacked). Tapping a button
// closes the alert and then runs that button's handler.
//
// Views: the dimmed layer is "alertOverlay", the box "alertView", its texts
// "alertTitle" and "alertMessage", the buttons "alertButton_0", ... in the
// order they were added, each showing its title.
//
// Ownership: the creator owns an alert until it hands it to show(); from
// then on the alert owns itself and is deleted (deleteLater) once closed.
// Its widgets are children of the host while it shows.
//
// Threads: the main thread only, like every widget.
class Alert : public QObject {
    Q_OBJECT
public:
    // Prominent is a large, filled button for the one choice a prompt is
    // about ("I need more time"), easy to find and to hit.
    enum class ButtonStyle { Default, Cancel, Destructive, Prominent };
    using Handler = std::function<void()>;

    explicit Alert(const QString& title, const QString& message, QObject* parent = nullptr);
    ~Alert() override;

    void addButton(const QString& title, Handler handler = {}, ButtonStyle style = ButtonStyle::Default);

    QString title() const;
    QString message() const;
    // Changes the message, also while the alert shows (a countdown).
    void setMessage(const QString& message);
    QStringList buttonTitles() const;
    int tag() const;
    void setTag(int tag);

    // Shows `alert` over `host` (the main window's canvas when null; a window
    // of its own when there is none). Returns the alert on show, or null when
    // another alert is on screen already, in which case `alert` is dropped.
    // Called off the main thread, it hands the alert to the main thread,
    // which shows it (or drops it) there, and returns null.
    static Alert* show(std::unique_ptr<Alert> alert, QWidget* host = nullptr);

    // The alert on screen, or null.
    static Alert* current();

    bool isShowing() const;

    // Taps a button, as the customer would: closes the alert and runs the
    // button's handler. False when there is no such button or the alert is
    // not showing.
    bool tapButton(int index);
    bool tapButton(const QString& title);

    // Closes the alert without running any handler.
    void dismiss();

    // The dimmed layer while the alert shows; null otherwise.
    QWidget* overlay() const;

signals:
    // The alert closed; `buttonIndex` is -1 when it was dismissed.
    void closed(int buttonIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Button {
        QString title;
        Handler handler;
        ButtonStyle style;
    };

    void build(QWidget* host);
    void close(int buttonIndex);
    void arrange();

    QString title_;
    QString message_;
    QList<Button> buttons_;
    int tag_ = 0;
    QPointer<QWidget> host_;
    QPointer<QWidget> overlay_;
    QPointer<QWidget> previousFocus_;
    std::unique_ptr<QWidget> ownWindow_;
    bool showing_ = false;
    static QPointer<Alert> current_;
};

}  // namespace kivo
