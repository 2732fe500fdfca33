/*
 * Turns text lines into commands on the kiosk's widgets and writes one compact JSON answer for
 * each line that is not blank. The reader thread posts what it reads to the main thread, where
 * enqueue() queues it and drain() takes the queue in order through execute(). That looks the name
 * up in the command table, has the arguments read and runs the action. Views are found afresh by
 * walking the canvas's children, so no widget pointer is kept between commands. What a tap sets
 * off is settled before its answer goes out.
 */
#include "driver/RemoteDriver.h"

#include "driver/DriverInput.h"
#include "shell/KivoAppDelegate.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Image.h"
#include "platform/ui/ItemView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ReusableCell.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

namespace kivo {

namespace {

// "kivo::ReusableCell" has its last "::" at 4, so the name starts at 6 and reads "ReusableCell". A
// class without Q_OBJECT reports the name of its nearest base that has it.
QString bareClassName(const QObject* object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

// An empty result means the widget has no text of its own; dump() then leaves the field out.
QString visibleText(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        // A label that carries a "plainText" property is taken at its word, ahead of anything
        // worked out from its markup.
        const QVariant plain = label->property("plainText");
        if (plain.isValid()) {
            return plain.toString();
        }
        // Markup is rendered to plain text, so a label set to "<b>Pay</b>" is found by "text:Pay".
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
    if (const auto* cell = qobject_cast<const ReusableCell*>(widget)) {
        // A row that draws its texts itself, with no labels, shows what its
        // accessible name says.
        return cell->accessibleName();
    }
    return {};
}

// Visibility is judged relative to the canvas: a widget counts if nothing between it and the
// canvas is hidden, whether or not the canvas's own window is on the screen.
bool isShown(const QWidget* widget, const QWidget* canvas)
{
    return widget->isVisibleTo(canvas) && !widget->size().isEmpty();
}

}  // namespace

RemoteDriver::RemoteDriver(NavigationController* navigation, KivoAppDelegate* delegate, Output output,
                           QObject* parent)
    : QObject(parent), navigation_(navigation), delegate_(delegate), output_(std::move(output))
{
    // Without an output, answers go to standard output. The flush after each line matters when
    // that is a pipe: the answer would otherwise sit in the buffer while the other side waits for
    // it.
    if (!output_) {
        output_ = [](const QByteArray& line) {
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        };
    }
}

RemoteDriver::~RemoteDriver()
{
    // Destroying a thread that is still joinable ends the process, and joining would wait for the
    // next line of input. Calls the detached thread posts later find `self` null and do nothing.
    if (reader_.joinable()) {
        // The reader blocks on standard input; it ends with the process.
        reader_.detach();
    }
}

// Call this once: assigning a new thread over one that is still joinable ends the process.
void RemoteDriver::startReadingStandardInput()
{
    QPointer<RemoteDriver> self(this);
    reader_ = std::thread([self] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString command = QString::fromStdString(line);
            // Run from the reader thread, this queues the call on the application object's thread.
            // The driver may be gone by the time it runs, so `self` is tested there and not in the
            // reader.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, command] {
                if (self) {
                    self->enqueue(command);
                }
            });
        }
        // The end of the input is queued like a typed command, so the lines read before it are run
        // first.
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
        std::lock_guard lock(mutex_);
        pending_.push_back(line);
    }
    drain();
}

// Takes lines until the queue is empty or a quit has been answered. If "dump" arrives while "wait"
// runs the event loop, the nested call returns at once and the outer loop takes "dump" after the
// answer to "wait" is written.
void RemoteDriver::drain()
{
    // A command that runs the event loop must not let the next one start
    // inside it.
    if (draining_) {
        return;
    }
    draining_ = true;
    for (;;) {
        QString line;
        {
            // The lock covers the queue only. Held across execute(), it would deadlock: a command
            // that runs the event loop can lead back into enqueue() on this same thread, and the
            // mutex is not recursive.
            std::lock_guard lock(mutex_);
            if (pending_.empty()) {
                break;
            }
            line = pending_.front();
            pending_.pop_front();
        }
        if (line.trimmed().isEmpty()) {
            continue;
        }
        QJsonObject answer;
        // An exception becomes an error answer, which keeps one answer per command. If it escaped,
        // draining_ would stay true and later lines would be queued but not run.
        try {
            answer = execute(line);
        } catch (const std::exception& failure) {
            answer = errorAnswer(QStringLiteral("command failed: %1").arg(QString::fromUtf8(failure.what())));
        } catch (...) {
            answer = errorAnswer(QStringLiteral("command failed"));
        }
        output_(QJsonDocument(answer).toJson(QJsonDocument::Compact));
        // The answer is written before the signal, so the other side gets it before the
        // application starts to close. Lines still queued behind the quit are not run by this
        // loop.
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

void RemoteDriver::runFor(int ms) const
{
    // Events already waiting are handled even when `ms` is 0, for about 10 ms at most.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (ms > 0) {
        // The kiosk runs in its event loop for that long, sleeping while it
        // has nothing to do, instead of spinning the processor.
        QEventLoop loop;
        QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void RemoteDriver::settle(int ms) const
{
    runFor(ms);
    // Tested after runFor(), since the events it ran may have destroyed the controller.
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
    // "text:Pay" looks for the shown text "Pay"; any other name is an object name. Both must match
    // exactly, case included, though spaces round the shown text are ignored.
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

QWidget* RemoteDriver::findCell(const QString& address) const
{
    // SECTION:ITEM, or VIEW:SECTION:ITEM for the cells of the table or
    // collection view of that name.
    const QStringList parts = address.split(QLatin1Char(':'));
    if (parts.size() != 2 && parts.size() != 3) {
        return nullptr;
    }
    bool goodSection = false;
    bool goodItem = false;
    // Counting from the end serves both forms: "2:5" and "menu:2:5" both give section 2, item 5.
    // The size check above keeps the index in range.
    const int section = parts.value(parts.size() - 2).toInt(&goodSection);
    const int item = parts.last().toInt(&goodItem);
    QWidget* root = canvas();
    if (!goodSection || !goodItem || root == nullptr) {
        return nullptr;
    }
    QWidget* found = nullptr;
    for (ReusableCell* cell : root->findChildren<ReusableCell*>()) {
        const IndexPath path = cell->indexPath();
        if (!isShown(cell, root) || path.section() != section || path.item() != item) {
            continue;
        }
        // Climbs to the nearest ItemView round the cell and compares that one's name, so a cell in
        // a nested view belongs to the inner view.
        if (parts.size() == 3) {
            QWidget* view = cell->parentWidget();
            while (view != nullptr && qobject_cast<ItemView*>(view) == nullptr) {
                view = view->parentWidget();
            }
            if (view == nullptr || view->objectName() != parts.first()) {
                continue;
            }
        }
        found = cell;  // the last one in creation order is on top
    }
    return found;
}

QJsonObject RemoteDriver::errorAnswer(const QString& message)
{
    return QJsonObject{{QStringLiteral("error"), message}};
}

QJsonObject RemoteDriver::okAnswer(QJsonObject fields)
{
    fields.insert(QStringLiteral("ok"), true);
    return fields;
}

const std::vector<RemoteDriver::Command>& RemoteDriver::commands()
{
    // Built on the first call and kept for the life of the process, so references into the table
    // stay valid.
    static const std::vector<Command> table = commandTable();
    return table;
}

// The name ends at the first space and the rest is trimmed: "tap  cell:1:2" gives "tap" and
// "cell:1:2".
QJsonObject RemoteDriver::execute(const QString& line)
{
    const QString trimmed = line.trimmed();
    const qsizetype space = trimmed.indexOf(QLatin1Char(' '));
    const QString name = space < 0 ? trimmed : trimmed.left(space);
    const QString rest = space < 0 ? QString() : trimmed.mid(space + 1).trimmed();
    const auto& all = commands();
    const auto command =
        std::find_if(all.begin(), all.end(), [&name](const Command& c) { return c.name == name; });
    const bool known = command != all.end();
    // With no canvas, an unknown name is answered as a missing window too. `known` is tested first
    // because `command` is then the end of the table and must not be dereferenced.
    if (canvas() == nullptr && (!known || command->needsWindow)) {
        return errorAnswer(QStringLiteral("no kiosk window"));
    }
    if (!known) {
        return errorAnswer(QStringLiteral("unknown command: %1").arg(name));
    }
    // The text is filled in beforehand, so a command without a reader still receives it.
    Arguments arguments{rest, {}};
    if (command->read) {
        const QString problem = command->read(rest, arguments);
        // Only a null string means the arguments were read; an empty string that is not null
        // counts as an error.
        if (!problem.isNull()) {
            return errorAnswer(problem);
        }
    }
    return command->run(*this, arguments);
}

QJsonObject RemoteDriver::tapView(const QString& name, bool twice)
{
    QWidget* root = canvas();
    QWidget* view = name.startsWith(QLatin1String("cell:")) ? findCell(name.mid(5)) : findView(name);
    // Past this check `root` is not null, as both finders return null without a canvas.
    if (view == nullptr) {
        return errorAnswer(QStringLiteral("no visible view %1").arg(name));
    }
    if (!view->isEnabled()) {
        return errorAnswer(QStringLiteral("view %1 is disabled").arg(name));
    }
    const QPoint centre = view->rect().center();
    // A customer's tap lands on whatever is on top: a view under an alert's
    // dimmed layer or a popover's outside layer cannot be reached. The view
    // under the point may be the view itself, one of its children, or a parent
    // (a label that lets touches through).
    if (QWidget* hit = root->childAt(view->mapTo(root, centre))) {
        if (hit != view && !view->isAncestorOf(hit) && !hit->isAncestorOf(view)) {
            return errorAnswer(QStringLiteral("view %1 is covered by %2").arg(name, hit->objectName()));
        }
    }
    if (twice) {
        driver::doubleClick(view, centre);
    } else {
        driver::click(view, centre);
    }
    // Runs what the tap set off before answering, so a following dump shows the result. `view` is
    // not used from here on, as the tap may have destroyed it.
    settle(0);
    return okAnswer();
}

// Works without a window as well: "views" is then an empty array, and fields whose source is
// missing are left out, except "alert", which is null when none shows.
QJsonObject RemoteDriver::dump() const
{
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
        result.insert(QStringLiteral("alert"), QJsonValue::Null);
    }
    if (Window* window = navigation_ ? navigation_->window() : nullptr) {
        const QRect shown = window->canvasRect();
        result.insert(QStringLiteral("window"), QJsonArray{window->width(), window->height()});
        result.insert(QStringLiteral("canvasInWindow"),
                      QJsonArray{shown.x(), shown.y(), shown.width(), shown.height()});
    }
    QJsonArray views;
    if (root != nullptr) {
        for (QWidget* widget : root->findChildren<QWidget*>()) {
            if (!isShown(widget, root)) {
                continue;
            }
            // The frame is in canvas points and is not clipped: a view half off the top keeps its
            // negative y. One wholly outside the canvas is skipped.
            const QRect frame(widget->mapTo(root, QPoint(0, 0)), widget->size());
            if (!frame.intersects(root->rect())) {
                continue;
            }
            QJsonObject view{{QStringLiteral("name"), widget->objectName()},
                             {QStringLiteral("class"), bareClassName(widget)},
                             {QStringLiteral("frame"),
                              QJsonArray{frame.x(), frame.y(), frame.width(), frame.height()}}};
            const QString text = visibleText(widget);
            if (!text.isEmpty()) {
                view.insert(QStringLiteral("text"), text);
            }
            const QString image = Image::nameOf(widget);
            if (!image.isEmpty()) {
                view.insert(QStringLiteral("image"), image);
            }
            if (const auto* cell = qobject_cast<const ReusableCell*>(widget)) {
                view.insert(QStringLiteral("section"), cell->indexPath().section());
                view.insert(QStringLiteral("item"), cell->indexPath().item());
                view.insert(QStringLiteral("reuseIdentifier"), cell->reuseIdentifier());
            }
            views.append(view);
        }
    }
    result.insert(QStringLiteral("views"), views);
    return result;
}

}  // namespace kivo
