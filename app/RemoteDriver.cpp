/*
 * Turns lines of text into actions on the live widgets and writes a JSON answer for each command.
 * Lines enter through enqueue(), wait in a queue guarded by the mutex, and are taken off by
 * drain(), which passes them to execute() and prints the result. Mouse and key input is simulated
 * with Qt events sent to widgets of the canvas, and those commands end with settle(), so the next
 * command meets a screen at rest. The end of standard input is handled as a "quit" line.
 */
#include "app/RemoteDriver.h"

#include "app/KivoAppDelegate.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

namespace kivo {

namespace {

QString bareClassName(const QObject* object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    // Skips both colons: "kivo::Alert" has its last "::" at index 4, so the name starts at 6 and
    // "Alert" is returned.
    return colon >= 0 ? name.mid(colon + 2) : name;
}

QString visibleText(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        // A label that carries a "plainText" property is taken at its word, before its markup is
        // looked at. property() gives an invalid variant when there is none.
        const QVariant plain = label->property("plainText");
        if (plain.isValid()) {
            return plain.toString();
        }
        // Markup is rendered to plain text first, so a label holding "<b>Go</b>" is found with
        // text:Go and dumped as "Go".
        if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())) {
            QTextDocument document;
            document.setHtml(label->text());
            return document.toPlainText();
        }
        return label->text();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        return edit->text();
    }
    return {};
}

QJsonObject error(const QString& message)
{
    return QJsonObject{{QStringLiteral("error"), message}};
}

QJsonObject ok(QJsonObject fields = {})
{
    fields.insert(QStringLiteral("ok"), true);
    return fields;
}

bool isShown(const QWidget* widget, const QWidget* canvas)
{
    // Visibility is judged relative to the canvas, so views still count as shown when the window
    // around the canvas is hidden. A view without an area has no point to tap and is left out.
    return widget->isVisibleTo(canvas) && !widget->size().isEmpty();
}

}  // namespace

RemoteDriver::RemoteDriver(NavigationController* navigation, KivoAppDelegate* delegate, Output output,
                           QObject* parent)
    : QObject(parent), navigation_(navigation), delegate_(delegate), output_(std::move(output))
{
    if (!output_) {
        // Each answer is flushed at once; on a pipe it would otherwise sit in the buffer while the
        // caller waits for it.
        output_ = [](const QByteArray& line) {
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        };
    }
}

RemoteDriver::~RemoteDriver()
{
    if (reader_.joinable()) {
        // The reader blocks on standard input; it ends with the process.
        reader_.detach();
    }
}

void RemoteDriver::startReadingStandardInput()
{
    QPointer<RemoteDriver> self(this);
    // Call this once: assigning to reader_ while it still holds a thread terminates the process.
    // The thread gets a QPointer rather than this, because it may outlive the driver.
    reader_ = std::thread([self] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString command = QString::fromStdString(line);
            // Called from another thread, this posts the lambda to the application's event loop.
            // The check of self thus happens on the main thread, not here, where the driver could
            // vanish between the check and the call.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, command] {
                if (self) {
                    self->enqueue(command);
                }
            });
        }
        // Posted after the lines read before it, so those are still queued ahead of the quit.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self] {
            if (self) {
                self->enqueue(QStringLiteral("quit"));
            }
        });
    });
}

void RemoteDriver::enqueue(const QString& line)
{
    {
        // The lock ends with this block because drain() takes the same mutex, which is not
        // recursive.
        std::lock_guard lock(mutex_);
        pending_.push_back(line);
    }
    drain();
}

void RemoteDriver::drain()
{
    // A command that runs the event loop must not let the next one start
    // inside it.
    if (draining_) {
        return;
    }
    draining_ = true;
    // The queue is looked at afresh on each pass, so lines that arrived while a command ran the
    // event loop are picked up here, after that command has answered.
    for (;;) {
        QString line;
        {
            // The lock covers only the removal. Held during execute(), it would deadlock as soon
            // as the command's event loop delivered another line to enqueue() on this same thread.
            std::lock_guard lock(mutex_);
            if (pending_.empty()) {
                break;
            }
            line = pending_.front();
            pending_.pop_front();
        }
        // A blank line gets no answer, so a caller that counts answers must not count it.
        if (line.trimmed().isEmpty()) {
            continue;
        }
        QJsonObject answer;
        // An exception leaving this loop would keep draining_ set, and no later line would ever
        // run.
        try {
            answer = execute(line);
        } catch (const std::exception& failure) {
            answer = error(QStringLiteral("command failed: %1").arg(QString::fromUtf8(failure.what())));
        } catch (...) {
            answer = error(QStringLiteral("command failed"));
        }
        output_(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        // The answer is written before the signal, so the caller sees it even if the application
        // ends at once. Lines queued behind the quit are not run in this pass.
        if (line.trimmed() == QLatin1String("quit")) {
            emit quitRequested();
            break;
        }
    }
    draining_ = false;
}

QWidget* RemoteDriver::canvas() const
{
    return navigation_ ? navigation_->canvas() : nullptr;
}

void RemoteDriver::settle(int ms) const
{
    QElapsedTimer clock;
    clock.start();
    // The body runs at least once, so settle(0) still handles the events a click has just queued.
    // With a longer time the loop keeps timers and repaints going until the time is up.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (clock.elapsed() < ms);
    // Jumps running transitions to their end, so that no later command meets a half-slid screen.
    // The last processEvents() then handles what that finish has queued.
    if (navigation_) {
        navigation_->finishAnimations();
    }
    QCoreApplication::processEvents();
}

QWidget* RemoteDriver::findView(const QString& name) const
{
    QWidget* root = canvas();
    if (root == nullptr) {
        return nullptr;
    }
    // The five characters of "text:" are cut off, so "text:Start" looks for a view showing exactly
    // "Start". Without the prefix the object name must match in full.
    const bool byText = name.startsWith(QLatin1String("text:"));
    const QString wanted = byText ? name.mid(5) : name;
    // The last match in creation order is the one on top (an alert, the
    // screen that slid in last).
    QWidget* found = nullptr;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (!isShown(widget, root)) {
            continue;
        }
        if (byText ? visibleText(widget).trimmed() == wanted : widget->objectName() == wanted) {
            found = widget;
        }
    }
    return found;
}

QJsonObject RemoteDriver::execute(const QString& line)
{
    const QString trimmed = line.trimmed();
    // Only the first space separates the command, so names, texts and paths may contain spaces:
    // "tap text:Buy now" gives "tap" and "text:Buy now". The words in args serve the commands that
    // take numbers. A direct call to execute() bypasses the queue and its guard against nested
    // commands.
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    const QString command = space < 0 ? trimmed : trimmed.left(space);
    const QString rest = space < 0 ? QString() : trimmed.mid(space + 1).trimmed();
    const QStringList args = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QWidget* root = canvas();
    // Past this check, root may be null only for quit and wait, which do not use it; the other
    // commands rely on it being set.
    if (root == nullptr && command != QLatin1String("quit") && command != QLatin1String("wait")) {
        return error(QStringLiteral("no kiosk window"));
    }

    if (command == QLatin1String("tap") || command == QLatin1String("doubleTap")) {
        if (rest.isEmpty()) {
            return error(QStringLiteral("%1 needs a view name").arg(command));
        }
        QWidget* view = findView(rest);
        if (view == nullptr) {
            return error(QStringLiteral("no visible view %1").arg(rest));
        }
        if (!view->isEnabled()) {
            return error(QStringLiteral("view %1 is disabled").arg(rest));
        }
        const QPoint centre = view->rect().center();
        // A customer's tap lands on whatever is on top: a view under an
        // alert's dimmed layer or a popover's outside layer cannot be reached.
        // The view under the point may be the view itself, one of its
        // children, or a parent (a label that lets touches through).
        if (QWidget* hit = root->childAt(view->mapTo(root, centre))) {
            if (hit != view && !view->isAncestorOf(hit) && !hit->isAncestorOf(view)) {
                return error(QStringLiteral("view %1 is covered by %2").arg(rest, hit->objectName()));
            }
        }
        if (command == QLatin1String("tap")) {
            QTest::mouseClick(view, Qt::LeftButton, {}, centre);
        } else {
            QTest::mouseDClick(view, Qt::LeftButton, {}, centre);
        }
        settle(0);
        return ok();
    }
    if (command == QLatin1String("hold")) {
        // A press held in place for MS, then released (staff mode's gesture).
        bool good = false;
        // The time is the last word and the name is everything before it: "hold text:Staff area
        // 3000" holds "text:Staff area" for 3000 ms. With no words at all, value(-1) yields an
        // empty string, which fails to convert and is refused below.
        const int ms = args.value(args.size() - 1).toInt(&good);
        const QString name = rest.left(rest.lastIndexOf(QLatin1Char(' '))).trimmed();
        if (args.size() < 2 || !good || ms < 0 || ms > 60000) {
            return error(QStringLiteral("hold needs a view name and milliseconds"));
        }
        // The press or anything run during the hold may delete the view; the QPointer then turns
        // null and the release is skipped.
        QPointer<QWidget> view = findView(name);
        if (view.isNull()) {
            return error(QStringLiteral("no visible view %1").arg(name));
        }
        // The press and the release go to the view itself: a layer that
        // opens during the hold must not take the release from it.
        const QPointF centre = QRectF(view->rect()).center();
        const QPointF global = view->mapToGlobal(centre);
        QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(view, &press);
        // Runs the event loop instead of sleeping, so a timer that measures the hold can fire
        // while the button is down.
        settle(ms);
        if (!view.isNull()) {
            // The button state passed is the one after the event, so the release reports no button
            // held.
            QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, {});
            QCoreApplication::sendEvent(view, &release);
        }
        settle(0);
        return ok();
    }
    if (command == QLatin1String("tapAt")) {
        bool okX = false;
        bool okY = false;
        const int x = args.value(0).toInt(&okX);
        const int y = args.value(1).toInt(&okY);
        if (args.size() != 2 || !okX || !okY) {
            return error(QStringLiteral("tapAt needs X Y"));
        }
        // childAt() returns null where no child lies under the point; the click then goes to the
        // canvas itself. Events need coordinates of their target, hence the mapping from canvas
        // points below.
        QWidget* target = root->childAt(x, y);
        if (target == nullptr) {
            target = root;
        }
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(root, QPoint(x, y)));
        settle(0);
        return ok({{QStringLiteral("view"), target->objectName()}});
    }
    if (command == QLatin1String("type")) {
        // Keys go to the focused widget only if it lies inside the canvas; otherwise the canvas
        // gets them. Spaces at either end of the text were trimmed off with the line.
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr || !root->isAncestorOf(target)) {
            target = root;
        }
        QTest::keyClicks(target, rest);
        settle(0);
        return ok();
    }
    if (command == QLatin1String("key")) {
        const QKeySequence sequence = QKeySequence::fromString(rest);
        // The emptiness tests must come before sequence[0] is read. Only the first combination of
        // a sequence is sent: "Ctrl+A" presses A with the control modifier.
        if (rest.isEmpty() || sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown) {
            return error(QStringLiteral("unknown key %1").arg(rest));
        }
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr || !root->isAncestorOf(target)) {
            target = root;
        }
        QTest::keyClick(target, sequence[0].key(), sequence[0].keyboardModifiers());
        settle(0);
        return ok();
    }
    if (command == QLatin1String("drag")) {
        QList<int> v;
        for (const QString& a : args) {
            bool good = false;
            v << a.toInt(&good);
            if (!good) {
                return error(QStringLiteral("drag needs X1 Y1 X2 Y2 MS"));
            }
        }
        if (v.size() != 5 || v[4] < 0 || v[4] > 60000) {
            return error(QStringLiteral("drag needs X1 Y1 X2 Y2 MS"));
        }
        const QPoint from(v[0], v[1]);
        const QPoint to(v[2], v[3]);
        // The widget under the starting point receives the whole gesture, as with a real mouse
        // grab, even when the pointer moves past its edges.
        QWidget* target = root->childAt(from);
        if (target == nullptr) {
            target = root;
        }
        // About one move every 16 ms, but at least two: 320 ms gives 20 steps of 16 ms, while 10
        // ms gives 2 steps of 5 ms.
        const int steps = qMax(2, v[4] / 16);
        QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(root, from));
        for (int i = 1; i <= steps; ++i) {
            // Each point is computed from the start, so rounding does not add up and the last step
            // lands exactly on the end. From 100,300 to 100,100 in 20 steps, the first move goes
            // to 100,290.
            const QPoint at = from + (to - from) * i / steps;
            QTest::mouseMove(target, target->mapFrom(root, at), v[4] / steps);
        }
        QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(root, to));
        settle(0);
        return ok();
    }
    if (command == QLatin1String("wait")) {
        bool good = false;
        const int ms = rest.toInt(&good);
        if (!good || ms < 0 || ms > 600000) {
            return error(QStringLiteral("wait needs milliseconds"));
        }
        // Works without a window too, since settle() skips the animations when there is no
        // navigation controller.
        settle(ms);
        return ok();
    }
    if (command == QLatin1String("stall")) {
        // The event loop stands still, as in a hung screen: for the watchdog tests.
        bool good = false;
        const int ms = rest.toInt(&good);
        if (!good || ms < 0 || ms > 600000) {
            return error(QStringLiteral("stall needs milliseconds"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return ok();
    }
    if (command == QLatin1String("dump")) {
        return dump();
    }
    if (command == QLatin1String("screenshot")) {
        if (rest.isEmpty()) {
            return error(QStringLiteral("screenshot needs a path"));
        }
        // Finishes pending layout and transitions so the picture shows the screen at rest. The
        // format is PNG whatever the path ends in.
        settle(0);
        if (!root->grab().save(rest, "PNG")) {
            return error(QStringLiteral("cannot write %1").arg(rest));
        }
        return ok({{QStringLiteral("path"), rest}});
    }
    if (command == QLatin1String("open-url")) {
        if (rest.isEmpty() || delegate_.isNull()) {
            return error(QStringLiteral("open-url needs a link"));
        }
        // The answer says only that the link was handed over, not what came of it.
        delegate_->handleOpenURL(QUrl(rest));
        settle(0);
        return ok();
    }
    if (command == QLatin1String("background")) {
        // Without a delegate this does nothing and still answers ok, as foreground does.
        if (delegate_) {
            delegate_->applicationDidEnterBackground();
        }
        return ok();
    }
    if (command == QLatin1String("foreground")) {
        if (delegate_) {
            delegate_->applicationWillEnterForeground();
        }
        return ok();
    }
    // Only the answer is made here; drain() emits quitRequested after writing it. A direct call to
    // execute() with "quit" emits nothing.
    if (command == QLatin1String("quit")) {
        return ok();
    }
    return error(QStringLiteral("unknown command: %1").arg(command));
}

QJsonObject RemoteDriver::dump() const
{
    // The state is reported as it stands, without settling first, so a transition started by
    // something other than a command can be caught halfway.
    QJsonObject result{{QStringLiteral("ok"), true}};
    QWidget* root = canvas();
    if (navigation_) {
        ViewController* top = navigation_->topViewController();
        result.insert(QStringLiteral("screen"), top != nullptr ? bareClassName(top) : QString());
        QJsonArray stack;
        for (ViewController* screen : navigation_->viewControllers()) {
            stack.append(bareClassName(screen));
        }
        result.insert(QStringLiteral("stack"), stack);
    }
    if (Alert* alert = Alert::current()) {
        QJsonArray buttons;
        for (const QString& title : alert->buttonTitles()) {
            buttons.append(title);
        }
        result.insert(QStringLiteral("alert"), QJsonObject{{QStringLiteral("title"), alert->title()},
                                                           {QStringLiteral("message"), alert->message()},
                                                           {QStringLiteral("buttons"), buttons}});
    } else {
        // The key is present either way, so a caller can test for null instead of a missing entry.
        result.insert(QStringLiteral("alert"), QJsonValue::Null);
    }
    QJsonArray views;
    if (root != nullptr) {
        // This is the order findView() searches in, so among shown views with equal names the
        // later entry is the one a tap would pick.
        for (QWidget* widget : root->findChildren<QWidget*>()) {
            if (!isShown(widget, root)) {
                continue;
            }
            const QRect frame(widget->mapTo(root, QPoint(0, 0)), widget->size());
            // Views wholly outside the canvas are left out here, but findView() has no such test
            // and can still find them by name.
            if (!frame.intersects(root->rect())) {
                continue;
            }
            QJsonObject view{{QStringLiteral("name"), widget->objectName()},
                             {QStringLiteral("class"), bareClassName(widget)},
                             {QStringLiteral("frame"),
                              QJsonArray{frame.x(), frame.y(), frame.width(), frame.height()}}};
            const QString text = visibleText(widget);
            // Text and image are added only when there is something to report; callers must expect
            // either key to be missing.
            if (!text.isEmpty()) {
                view.insert(QStringLiteral("text"), text);
            }
            const QString image = Image::nameOf(widget);
            if (!image.isEmpty()) {
                view.insert(QStringLiteral("image"), image);
            }
            views.append(view);
        }
    }
    result.insert(QStringLiteral("views"), views);
    return result;
}

}  // namespace kivo
