#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class QWidget;

namespace kivo {

class KivoAppDelegate;
class NavigationController;

// Drives the kiosk from outside, one command per line, each answered with one
// JSON line. The commands are a table (DriverCommands.cpp): each has a name, a
// reader for its arguments and an action, and `help` lists them. Taps and keys
// are delivered as the window system would deliver them (DriverInput.h).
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
    // view with its name, class, text, picture and frame; a table or
    // collection cell also with its index path and reuse identifier.
    QJsonObject dump() const;

    // What a command's argument text reads as.
    struct Arguments {
        QString text;        // the whole text after the command's name
        QList<int> numbers;  // for commands that take numbers
    };
    // One command: its name, a usage line for `help`, what it does, how its
    // arguments read (a null string when they read, else the error to
    // answer), and the action on the read arguments.
    struct Command {
        QString name;
        QString usage;
        QString summary;
        std::function<QString(const QString& text, Arguments& arguments)> read;
        std::function<QJsonObject(RemoteDriver& driver, const Arguments& arguments)> run;
        bool needsWindow = true;
    };
    // Every command, in the order `help` lists them.
    static const std::vector<Command>& commands();

    // The answers: {"error": message}, and the fields with "ok": true.
    static QJsonObject errorAnswer(const QString& message);
    static QJsonObject okAnswer(QJsonObject fields = {});

signals:
    void quitRequested();

private:
    void enqueue(const QString& line);
    void drain();
    static std::vector<Command> commandTable();
    QWidget* findView(const QString& name) const;
    QWidget* findCell(const QString& address) const;
    QWidget* canvas() const;
    // Runs the event loop for `ms` milliseconds (none for 0 or less).
    void runFor(int ms) const;
    // Runs it for `ms`, then ends running animations and runs what they left.
    void settle(int ms) const;
    QJsonObject tapView(const QString& name, bool twice);

    QPointer<NavigationController> navigation_;
    QPointer<KivoAppDelegate> delegate_;
    Output output_;
    std::mutex mutex_;
    std::deque<QString> pending_;
    bool draining_ = false;
    std::thread reader_;
};

}  // namespace kivo
