// The remote driver's commands: one entry each, with its name, its usage for
// `help`, how its arguments read and what it does.
#include "driver/DriverInput.h"
#include "shell/KivoAppDelegate.h"
#include "driver/RemoteDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <thread>

namespace kivo {

namespace {

using Arguments = RemoteDriver::Arguments;
using Reader = std::function<QString(const QString&, Arguments&)>;

// Argument readers. Each answers a null string when the text reads, else the
// error the driver answers.

// Any text, which must not be empty.
Reader someText(const QString& missing)
{
    return [missing](const QString& text, Arguments&) { return text.isEmpty() ? missing : QString(); };
}

// Exactly `count` whole numbers.
Reader numbers(int count, const QString& usage)
{
    return [count, usage](const QString& text, Arguments& arguments) {
        const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() != count) {
            return usage;
        }
        for (const QString& word : words) {
            bool good = false;
            arguments.numbers.append(word.toInt(&good));
            if (!good) {
                return usage;
            }
        }
        return QString();
    };
}

// A duration from 0 to ten minutes, in milliseconds.
Reader milliseconds(const QString& usage)
{
    return [usage](const QString& text, Arguments& arguments) {
        bool good = false;
        const int ms = text.toInt(&good);
        if (!good || ms < 0 || ms > 600000) {
            return usage;
        }
        arguments.numbers.append(ms);
        return QString();
    };
}

// The widget that takes typed text and keys: the focused one on the canvas,
// else the canvas. The window's own focus child counts as focused: a window
// that no window manager has activated (a bare X server) still types into
// the field that took the focus, as a physical keyboard would.
QWidget* keyTarget(QWidget* root)
{
    for (QWidget* target : {QApplication::focusWidget(), root->window()->focusWidget()}) {
        if (target != nullptr && root->isAncestorOf(target)) {
            return target;
        }
    }
    return root;
}

// The widget under a canvas point (the canvas itself where nothing is).
QWidget* widgetAt(QWidget* root, QPoint point)
{
    QWidget* target = root->childAt(point);
    return target != nullptr ? target : root;
}

}  // namespace

std::vector<RemoteDriver::Command> RemoteDriver::commandTable()
{
    const auto ok = [](QJsonObject fields = {}) { return okAnswer(std::move(fields)); };
    // An action that runs one step of the application delegate, when the
    // driver has one, and answers ok.
    const auto delegateStep = [ok](void (KivoAppDelegate::*step)()) {
        return [ok, step](RemoteDriver& d, const Arguments&) {
            if (d.delegate_) {
                (d.delegate_.data()->*step)();
            }
            return ok();
        };
    };
    return {
        {QStringLiteral("tap"), QStringLiteral("tap NAME | tap text:LABEL | tap cell:[VIEW:]SECTION:ITEM"),
         QStringLiteral("taps a visible view by object name, by its text, or a table or collection cell by index "
                        "path"),
         someText(QStringLiteral("tap needs a view name")),
         [](RemoteDriver& d, const Arguments& a) { return d.tapView(a.text, false); }},
        {QStringLiteral("tapAt"), QStringLiteral("tapAt X Y"), QStringLiteral("taps whatever is at a canvas point"),
         numbers(2, QStringLiteral("tapAt needs X Y")),
         [ok](RemoteDriver& d, const Arguments& a) {
             QWidget* root = d.canvas();
             const QPoint point(a.numbers[0], a.numbers[1]);
             QWidget* target = widgetAt(root, point);
             // The tap may delete what it lands on (a popover that closes):
             // the answer's name is read before it.
             const QString name = target->objectName();
             driver::click(target, target->mapFrom(root, point));
             d.settle(0);
             return ok({{QStringLiteral("view"), name}});
         }},
        {QStringLiteral("doubleTap"), QStringLiteral("doubleTap NAME"), QStringLiteral("double-taps a visible view"),
         someText(QStringLiteral("doubleTap needs a view name")),
         [](RemoteDriver& d, const Arguments& a) { return d.tapView(a.text, true); }},
        {QStringLiteral("hold"), QStringLiteral("hold NAME MS"),
         QStringLiteral("presses a visible view, holds the press for MS milliseconds and releases it"),
         [](const QString& text, Arguments& a) {
             const QString usage = QStringLiteral("hold needs a view name and milliseconds");
             const qsizetype space = text.lastIndexOf(QLatin1Char(' '));
             bool good = false;
             const int ms = space > 0 ? text.mid(space + 1).toInt(&good) : -1;
             if (!good || ms < 0 || ms > 60000) {
                 return usage;
             }
             a.numbers.append(ms);
             return QString();
         },
         [ok](RemoteDriver& d, const Arguments& a) {
             const QString name = a.text.left(a.text.lastIndexOf(QLatin1Char(' '))).trimmed();
             QPointer<QWidget> view = d.findView(name);
             if (view.isNull()) {
                 return errorAnswer(QStringLiteral("no visible view %1").arg(name));
             }
             // The press and the release go to the view itself: a layer that
             // opens during the hold must not take the release from it.
             const QPointF centre = QRectF(view->rect()).center();
             const QPointF global = view->mapToGlobal(centre);
             QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, {});
             QCoreApplication::sendEvent(view, &press);
             d.settle(a.numbers[0]);
             if (!view.isNull()) {
                 QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, {});
                 QCoreApplication::sendEvent(view, &release);
             }
             d.settle(0);
             return ok();
         }},
        {QStringLiteral("type"), QStringLiteral("type TEXT"), QStringLiteral("types text into the focused view"), {},
         [ok](RemoteDriver& d, const Arguments& a) {
             driver::typeText(keyTarget(d.canvas()), a.text);
             d.settle(0);
             return ok();
         }},
        {QStringLiteral("key"), QStringLiteral("key NAME"), QStringLiteral("one key by name: Return, Escape, Ctrl+A"),
         {},
         [ok](RemoteDriver& d, const Arguments& a) {
             const QKeySequence sequence = QKeySequence::fromString(a.text);
             if (a.text.isEmpty() || sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown) {
                 return errorAnswer(QStringLiteral("unknown key %1").arg(a.text));
             }
             driver::keyClick(keyTarget(d.canvas()), sequence[0].key(), sequence[0].keyboardModifiers());
             d.settle(0);
             return ok();
         }},
        {QStringLiteral("drag"), QStringLiteral("drag X1 Y1 X2 Y2 MS"),
         QStringLiteral("drags from one canvas point to another over MS milliseconds"),
         [](const QString& text, Arguments& a) {
             const QString usage = QStringLiteral("drag needs X1 Y1 X2 Y2 MS");
             const QString problem = numbers(5, usage)(text, a);
             return !problem.isNull() || a.numbers[4] < 0 || a.numbers[4] > 60000 ? usage : QString();
         },
         [ok](RemoteDriver& d, const Arguments& a) {
             QWidget* root = d.canvas();
             const QPoint from(a.numbers[0], a.numbers[1]);
             const QPoint to(a.numbers[2], a.numbers[3]);
             const int ms = a.numbers[4];
             // The moves go to the pressed view, as the window system's
             // grab sends them, one a frame (16 ms) and each at its time, so
             // the drag lasts MS of real time while the kiosk runs. A view
             // that goes during the drag ends it.
             QPointer<QWidget> target = widgetAt(root, from);
             const int steps = qMax(2, ms / 16);
             driver::press(target, target->mapFrom(root, from));
             QElapsedTimer clock;
             clock.start();
             for (int i = 1; i <= steps && target; ++i) {
                 d.runFor(int(qint64(ms) * i / steps - clock.elapsed()));
                 if (target) {
                     driver::move(target, target->mapFrom(root, from + (to - from) * i / steps));
                 }
             }
             if (target) {
                 driver::release(target, target->mapFrom(root, to));
             }
             d.settle(0);
             return ok();
         }},
        {QStringLiteral("wait"), QStringLiteral("wait MS"), QStringLiteral("runs the kiosk for MS milliseconds"),
         milliseconds(QStringLiteral("wait needs milliseconds")),
         [ok](RemoteDriver& d, const Arguments& a) {
             d.settle(a.numbers[0]);
             return ok();
         },
         false},
        {QStringLiteral("stall"), QStringLiteral("stall MS"),
         QStringLiteral("blocks the event loop for MS milliseconds, as a hung screen would"),
         milliseconds(QStringLiteral("stall needs milliseconds")),
         [ok](RemoteDriver&, const Arguments& a) {
             std::this_thread::sleep_for(std::chrono::milliseconds(a.numbers[0]));
             return ok();
         }},
        {QStringLiteral("dump"), QStringLiteral("dump"),
         QStringLiteral("the screen, the stack, the alert and every visible view"), {},
         [](RemoteDriver& d, const Arguments&) { return d.dump(); }},
        {QStringLiteral("screenshot"), QStringLiteral("screenshot PATH"), QStringLiteral("saves a PNG of the canvas"),
         someText(QStringLiteral("screenshot needs a path")),
         [ok](RemoteDriver& d, const Arguments& a) {
             d.settle(0);
             if (!d.canvas()->grab().save(a.text, "PNG")) {
                 return errorAnswer(QStringLiteral("cannot write %1").arg(a.text));
             }
             return ok({{QStringLiteral("path"), a.text}});
         }},
        {QStringLiteral("open-url"), QStringLiteral("open-url URL"), QStringLiteral("opens a product-code link"), {},
         [ok](RemoteDriver& d, const Arguments& a) {
             if (a.text.isEmpty() || d.delegate_.isNull()) {
                 return errorAnswer(QStringLiteral("open-url needs a link"));
             }
             d.delegate_->handleOpenURL(QUrl(a.text));
             d.settle(0);
             return ok();
         }},
        {QStringLiteral("background"), QStringLiteral("background"),
         QStringLiteral("the application's background step"), {},
         delegateStep(&KivoAppDelegate::applicationDidEnterBackground)},
        {QStringLiteral("foreground"), QStringLiteral("foreground"),
         QStringLiteral("the application's foreground step"), {},
         delegateStep(&KivoAppDelegate::applicationWillEnterForeground)},
        {QStringLiteral("help"), QStringLiteral("help"), QStringLiteral("lists the commands"), {},
         [ok](RemoteDriver&, const Arguments&) {
             QJsonArray list;
             for (const Command& command : commands()) {
                 list.append(QJsonObject{{QStringLiteral("name"), command.name},
                                         {QStringLiteral("usage"), command.usage},
                                         {QStringLiteral("summary"), command.summary}});
             }
             return ok({{QStringLiteral("commands"), list}});
         },
         false},
        {QStringLiteral("quit"), QStringLiteral("quit"), QStringLiteral("answers, then ends the kiosk with status 0"),
         {}, [ok](RemoteDriver&, const Arguments&) { return ok(); }, false},
    };
}

}  // namespace kivo
