#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class QWidget;

namespace kivo {

class KivoAppDelegate;
class NavigationController;

// Drives the kiosk from outside, one command per line, each answered with one
// JSON line: tap NAME (a view by object name, or text:LABEL by its visible
// text), tapAt X Y, doubleTap NAME, type TEXT, key NAME, drag X1 Y1 X2 Y2 MS,
// wait MS, stall MS (the event loop stands still), dump, screenshot PATH,
// open-url URL, background, foreground, quit.
// Coordinates and frames are canvas points. An unknown or failing command is
// answered {"error": "..."} and the driver goes on.
//
// Commands run one after the other on the main thread; a command that runs
// the event loop (wait, tap) finishes before the next one starts.
//
// Ownership: borrows the navigation controller and the delegate; owns its
// reader thread, which ends with the input.
//
// Threads: commands run on the main thread; only the reader thread reads
// standard input.
class RemoteDriver : public QObject {
    Q_OBJECT
public:
    using Output = std::function<void(const QByteArray& line)>;

    RemoteDriver(NavigationController* navigation, KivoAppDelegate* delegate, Output output = {},
                 QObject* parent = nullptr);
    ~RemoteDriver() override;

    // Reads commands from standard input on a thread of its own; the end of
    // the input quits the application.
    void startReadingStandardInput();

    // Runs one command and returns its answer.
    QJsonObject execute(const QString& line);

    // The screen on top, the stack, an alert if one shows, and every visible
    // view with its name, class, text, picture and frame.
    QJsonObject dump() const;

signals:
    void quitRequested();

private:
    void enqueue(const QString& line);
    void drain();
    QWidget* findView(const QString& name) const;
    QWidget* canvas() const;
    void settle(int ms) const;

    QPointer<NavigationController> navigation_;
    QPointer<KivoAppDelegate> delegate_;
    Output output_;
    std::mutex mutex_;
    std::deque<QString> pending_;
    bool draining_ = false;
    std::thread reader_;
};

}  // namespace kivo
