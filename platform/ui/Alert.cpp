#include "platform/ui/Alert.h"

#include "platform/core/Logging.h"
#include "platform/core/MainThread.h"
#include "platform/ui/TouchShield.h"
#include "platform/ui/Window.h"
#include "util/Fonts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {
namespace {

constexpr int kBoxWidth = 300;
// A box with a prominent button is wider, so its long title fits in every language.
constexpr int kProminentBoxWidth = 460;

// The dimmed layer: paints a translucent black and swallows every touch and
// key that would otherwise reach the screen below.
class DimLayer : public TouchShield {
public:
    explicit DimLayer(QWidget* parent) : TouchShield(QStringLiteral("alertOverlay"), parent)
    {
        setFocusPolicy(Qt::StrongFocus);
    }

    std::function<void()> onReturn;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 102));
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onReturn) {
            onReturn();
        }
        event->accept();
    }
};

// A centred, wrapping text of the box (its title or message), 16 points in
// from the box's sides and `bottomMargin` points above what follows.
QLabel* addTextLine(QVBoxLayout* column, const QString& text, const QString& name, const QFont& font, int bottomMargin)
{
    auto* label = new QLabel(text, column->parentWidget());
    label->setObjectName(name);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(16, 0, 16, bottomMargin);
    column->addWidget(label);
    return label;
}

}  // namespace

QPointer<Alert> Alert::current_;

Alert::Alert(const QString& title, const QString& message, QObject* parent)
    : QObject(parent), title_(title), message_(message)
{
}

Alert::~Alert()
{
    delete overlay_.data();
}

void Alert::addButton(const QString& title, Handler handler, ButtonStyle style)
{
    buttons_.append(Button{title, std::move(handler), style});
}

QString Alert::title() const
{
    return title_;
}

QString Alert::message() const
{
    return message_;
}

void Alert::setMessage(const QString& message)
{
    message_ = message;
    if (!overlay_) {
        return;
    }
    if (auto* label = overlay_->findChild<QLabel*>(QStringLiteral("alertMessage"))) {
        label->setText(message_);
        label->setVisible(!message_.isEmpty());
    }
    arrange();
}

QStringList Alert::buttonTitles() const
{
    QStringList titles;
    for (const Button& button : buttons_) {
        titles.append(button.title);
    }
    return titles;
}

int Alert::tag() const
{
    return tag_;
}

void Alert::setTag(int tag)
{
    tag_ = tag;
}

Alert* Alert::show(std::unique_ptr<Alert> alert, QWidget* host)
{
    if (!alert) {
        return nullptr;
    }
    if (!isMainThread()) {
        // Widgets live on the main thread: the alert is handed over and shown
        // there (the host is looked up there too).
        qCWarning(lcUi, "The alert \"%s\" was shown off the main thread; it is handed to the main thread",
                  qPrintable(alert->title()));
        alert->moveToThread(QCoreApplication::instance()->thread());
        Alert* handed = alert.release();
        runOnMain([handed] { show(std::unique_ptr<Alert>(handed)); });
        return nullptr;
    }
    if (current_ && current_->showing_) {
        qCInfo(lcUi, "An alert is on screen already; \"%s\" is not shown", qPrintable(alert->title()));
        return nullptr;
    }
    Alert* shown = alert.release();
    if (!host && Window::main()) {
        host = Window::main()->canvas();
    }
    shown->build(host);
    current_ = shown;
    return shown;
}

Alert* Alert::current()
{
    return (current_ && current_->showing_) ? current_.data() : nullptr;
}

bool Alert::isShowing() const
{
    return showing_;
}

QWidget* Alert::overlay() const
{
    return overlay_;
}

void Alert::build(QWidget* host)
{
    if (!host) {
        // No kiosk window: the alert gets a window of its own.
        ownWindow_ = std::make_unique<QWidget>();
        ownWindow_->setObjectName(QStringLiteral("alertWindow"));
        ownWindow_->setWindowModality(Qt::ApplicationModal);
        ownWindow_->resize(Window::kCanvasWidth, Window::kCanvasHeight);
        host = ownWindow_.get();
    }
    host_ = host;
    previousFocus_ = host->window()->focusWidget();
    auto* layer = new DimLayer(host);
    overlay_ = layer;
    layer->onReturn = [this] {
        if (buttons_.size() == 1) {
            tapButton(0);
        }
    };

    auto* box = new QFrame(layer);
    box->setObjectName(QStringLiteral("alertView"));
    const bool prominent = std::any_of(buttons_.begin(), buttons_.end(),
                                       [](const Button& b) { return b.style == ButtonStyle::Prominent; });
    box->setFixedWidth(prominent ? kProminentBoxWidth : kBoxWidth);
    box->setStyleSheet(QStringLiteral(
        "#alertView { background: rgba(248, 248, 248, 250); border-radius: 12px; }"
        "#alertTitle { color: black; }"
        "#alertMessage { color: black; }"
        // The buttons' blue and red are the deeper shades that keep 5:1
        // against the box (the brighter #007aff and #ff3b30 kept 3.8 and 3.3).
        "QPushButton { color: #0062cc; background: transparent; border: none;"
        " border-top: 1px solid #c8c7cc; min-height: 44px; }"
        "QPushButton:pressed { background: #e0e0e0; }"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 20, 0, 0);
    column->setSpacing(0);

    QFont titleFont = Fonts::helveticaNeue(17);
    titleFont.setBold(true);
    addTextLine(column, title_, QStringLiteral("alertTitle"), titleFont, 4);
    QLabel* messageLabel = addTextLine(column, message_, QStringLiteral("alertMessage"), Fonts::helveticaNeue(13), 20);
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setVisible(!message_.isEmpty());

    // Two buttons stand side by side, as on the tablet; one or more than two
    // stand in a column.
    QBoxLayout* row = buttons_.size() == 2 ? static_cast<QBoxLayout*>(new QHBoxLayout)
                                           : static_cast<QBoxLayout*>(new QVBoxLayout);
    row->setSpacing(0);
    column->addLayout(row);
    for (int i = 0; i < buttons_.size(); ++i) {
        auto* button = new QPushButton(buttons_[i].title, box);
        button->setObjectName(QStringLiteral("alertButton_%1").arg(i));
        QFont font = Fonts::helveticaNeue(17);
        font.setBold(buttons_[i].style == ButtonStyle::Cancel);
        button->setFont(font);
        button->setFocusPolicy(Qt::NoFocus);
        if (buttons_[i].style == ButtonStyle::Destructive) {
            button->setStyleSheet(QStringLiteral("color: #d70015;"));
        } else if (buttons_[i].style == ButtonStyle::Prominent) {
            // White on a deep blue (6:1), twice the usual height.
            font = Fonts::helveticaNeue(22);
            font.setBold(true);
            button->setFont(font);
            button->setStyleSheet(QStringLiteral(
                "QPushButton { color: white; background: #0a5bc4; border: none; border-radius: 10px;"
                " min-height: 88px; margin: 12px 16px 16px 16px; }"
                "QPushButton:pressed { background: #084a9f; }"));
        }
        connect(button, &QPushButton::clicked, this, [this, i] { tapButton(i); });
        row->addWidget(button);
    }

    // A host that goes away (its window closed) takes the alert with it, so
    // that the next alert is not refused for one nobody can see.
    connect(layer, &QObject::destroyed, this, [this] {
        if (showing_) {
            showing_ = false;
            if (current_ == this) {
                current_ = nullptr;
            }
            deleteLater();
        }
    });
    host->installEventFilter(this);
    showing_ = true;
    arrange();
    layer->show();
    layer->raise();
    layer->setFocus();
    if (ownWindow_) {
        ownWindow_->show();
    }
}

void Alert::arrange()
{
    if (!overlay_ || !host_) {
        return;
    }
    overlay_->setGeometry(host_->rect());
    if (auto* box = overlay_->findChild<QWidget*>(QStringLiteral("alertView"))) {
        box->adjustSize();
        box->move((overlay_->width() - box->width()) / 2, (overlay_->height() - box->height()) / 2);
    }
}

bool Alert::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && event->type() == QEvent::Resize) {
        arrange();
    }
    return QObject::eventFilter(watched, event);
}

bool Alert::tapButton(int index)
{
    if (!showing_ || index < 0 || index >= buttons_.size()) {
        return false;
    }
    close(index);
    return true;
}

bool Alert::tapButton(const QString& title)
{
    for (int i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].title == title) {
            return tapButton(i);
        }
    }
    return false;
}

void Alert::dismiss()
{
    if (showing_) {
        close(-1);
    }
}

void Alert::close(int buttonIndex)
{
    showing_ = false;
    if (host_) {
        host_->removeEventFilter(this);
    }
    if (overlay_) {
        overlay_->hide();
        overlay_->deleteLater();
    }
    if (ownWindow_) {
        ownWindow_->hide();
    }
    // The field that had the keyboard before gets it back.
    if (previousFocus_) {
        previousFocus_->setFocus();
    }
    if (current_ == this) {
        current_ = nullptr;
    }
    Handler handler = buttonIndex >= 0 ? buttons_[buttonIndex].handler : Handler{};
    deleteLater();
    emit closed(buttonIndex);
    // The handler runs last: it may show the next alert, or end the process.
    if (handler) {
        handler();
    }
}

}  // namespace kivo
