/*
 * Collects digits from a keypad overlay and hands them to StaffAccess, which alone judges the PIN
 * and keeps the lock. Presses edit typed_, which the screen shows only as dots; enter() passes it
 * to check() and ends in a signal, a new message or a closed pad. The lock is asked of access_
 * afresh each time, and refreshLock() turns it into enabled or disabled keys. While a lock lasts,
 * lockTimer_ repeats that call, so the pad comes back to life without a touch.
 */
#include "staff/StaffPinPad.h"

#include "platform/core/Logging.h"
#include "platform/ui/KeypadNavigator.h"
#include "util/Fonts.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

constexpr int kKeySize = 72;
constexpr int kMaxDigits = 12;

}  // namespace

StaffPinPad* StaffPinPad::openIfPinSet(QWidget* host, StaffAccess::Clock clock)
{
    if (!StaffAccess::hasPin()) {
        return nullptr;
    }
    auto* pad = new StaffPinPad(host, std::move(clock));
    pad->show();
    pad->raise();
    qCInfo(lcApp, "staff: PIN pad opened");
    return pad;
}

StaffPinPad::StaffPinPad(QWidget* host, StaffAccess::Clock clock)
    : StaffOverlay(host, QStringLiteral("staffPinPad"), kIdle), access_(std::move(clock))
{
    box()->setFixedSize(340, 560);
    auto* column = new QVBoxLayout(box());
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(12);

    QLabel* title = makeLabel(QStringLiteral("pinTitle"), QStringLiteral("Staff"), 24, QColor(0xf6, 0xf1, 0xea));
    title->setFont(Fonts::avenirBlack(24));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    dots_ = makeLabel(QStringLiteral("pinDots"), QString(), 26, QColor(0xc6, 0xa1, 0x5b));
    dots_->setAlignment(Qt::AlignCenter);
    dots_->setMinimumHeight(36);
    column->addWidget(dots_);
    message_ = makeLabel(QStringLiteral("pinMessage"), QStringLiteral("Enter the staff PIN"), 13,
                         QColor(0xcf, 0xc6, 0xc9));
    message_->setAlignment(Qt::AlignCenter);
    message_->setMinimumHeight(36);
    column->addWidget(message_);

    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    // Digits 1 to 9 fill the first three rows from the left: 6 gives row 5 / 3 = 1 and column 5 %
    // 3 = 2. Zero sits in the fourth row, between Clear and OK.
    for (int digit = 0; digit <= 9; ++digit) {
        QPushButton* key = makeButton(QStringLiteral("pinKey_%1").arg(digit), QString::number(digit), false);
        key->setFont(Fonts::avenirHeavy(26));
        key->setFixedSize(kKeySize, kKeySize);
        key->setProperty(KeypadNavigator::kPrivateSpeech, true);
        connect(key, &QPushButton::clicked, this, [this, digit] { pressDigit(digit); });
        keys_.append(key);
        if (digit == 0) {
            grid->addWidget(key, 3, 1);
        } else {
            grid->addWidget(key, (digit - 1) / 3, (digit - 1) % 3);
        }
    }
    QPushButton* clear = makeButton(QStringLiteral("pinClear"), QStringLiteral("Clear"), false);
    clear->setFixedSize(kKeySize, kKeySize);
    connect(clear, &QPushButton::clicked, this, [this] { clearDigits(); });
    grid->addWidget(clear, 3, 0);
    keys_.append(clear);
    enter_ = makeButton(QStringLiteral("pinEnter"), QStringLiteral("OK"), true);
    enter_->setFixedSize(kKeySize, kKeySize);
    connect(enter_, &QPushButton::clicked, this, [this] { enter(); });
    grid->addWidget(enter_, 3, 2);
    keys_.append(enter_);
    column->addLayout(grid);

    // Cancel is not put into keys_, so refreshLock() leaves it enabled and the pad can still be
    // closed during a lock.
    QPushButton* cancel = makeButton(QStringLiteral("pinCancel"), QStringLiteral("Cancel"), false);
    cancel->setMinimumHeight(48);
    connect(cancel, &QPushButton::clicked, this, [this] {
        qCInfo(lcApp, "staff: PIN pad cancelled");
        close();
    });
    column->addWidget(cancel);
    connect(this, &StaffOverlay::closedUntouched, this,
            [] { qCInfo(lcApp, "staff: PIN pad closed after %lld seconds untouched", qint64(kIdle.count())); });

    // While locked, a look every second notices the end of the lock.
    lockTimer_.setInterval(1000);
    connect(&lockTimer_, &QTimer::timeout, this, [this] { refreshLock(); });
    // A lock may already be running when the pad opens. This call needs message_ and the complete
    // keys_, so it comes last.
    refreshLock();
}

QString StaffPinPad::message() const
{
    return message_->text();
}

void StaffPinPad::showDots()
{
    dots_->setText(QString(typed_.size(), QChar(0x25CF)));
}

void StaffPinPad::pressDigit(int digit)
{
    // The checks also cover direct calls, which disabled buttons do not stop. A thirteenth digit
    // is dropped without a message.
    if (access_.lockRemaining() || typed_.size() >= kMaxDigits || digit < 0 || digit > 9) {
        return;
    }
    typed_.append(QChar(u'0' + digit));
    showDots();
}

void StaffPinPad::clearDigits()
{
    typed_.fill(QChar(u'0'));  // the digits do not linger in memory
    typed_.clear();
    showDots();
}

void StaffPinPad::enter()
{
    if (typed_.isEmpty()) {
        return;
    }
    const StaffAccess::Result result = access_.check(typed_);
    // Cleared before the result is looked at, so every outcome leaves the pad without digits.
    clearDigits();
    switch (result) {
    case StaffAccess::Result::Accepted:
        qCInfo(lcApp, "staff: PIN accepted");
        // Emitted before close(), so directly connected receivers run while the pad is still open.
        emit accepted();
        close();
        return;
    case StaffAccess::Result::Wrong:
        // When this failure has started the lock, no tries are announced; refreshLock() below
        // writes the lock message instead.
        if (!access_.lockRemaining()) {
            qCInfo(lcApp, "staff: wrong PIN (%d of %d)", access_.failures(), StaffAccess::kMaxFailures);
            message_->setText(access_.attemptsLeft() == 1
                                  ? QStringLiteral("Wrong PIN: 1 try left")
                                  : QStringLiteral("Wrong PIN: %1 tries left").arg(access_.attemptsLeft()));
        }
        break;
    case StaffAccess::Result::Locked:
        break;
    case StaffAccess::Result::NoPin:
        close();
        return;
    }
    refreshLock();
}

void StaffPinPad::refreshLock()
{
    const std::optional<std::chrono::seconds> remaining = access_.lockRemaining();
    for (QPushButton* key : keys_) {
        key->setEnabled(!remaining);
    }
    if (remaining) {
        // Less than a whole second left counts as 0 and is shown as 0:01, since the keys are still
        // disabled. 125 seconds read 2:05.
        const qint64 seconds = std::max<qint64>(1, remaining->count());
        message_->setText(QStringLiteral("Too many wrong PINs: locked for %1:%2")
                              .arg(seconds / 60)
                              .arg(seconds % 60, 2, 10, QLatin1Char('0')));
        if (!lockTimer_.isActive()) {
            lockTimer_.start();
        }
    } else if (lockTimer_.isActive()) {
        lockTimer_.stop();
        message_->setText(QStringLiteral("Enter the staff PIN"));
    }
}

}  // namespace kivo
