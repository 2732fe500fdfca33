/*
 * Checks the staff PIN and keeps the lock that follows repeated wrong ones. storePin() writes the
 * hash and clears the count and the lock. check() asks lockRemaining() first, then compares
 * against the stored hash and either clears the count or raises it until startLock() writes a lock
 * record. This state lives in the shared UserDefaults, so separate StaffAccess objects see the
 * same PIN, count and lock; an object holds only its clock.
 */
#include "staff/StaffAccess.h"

#include "provision/ProvisioningCommand.h"
#include "platform/core/Logging.h"
#include "platform/core/UserDefaults.h"
#include "util/KeyDerivation.h"
#include "util/SecretCompare.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QVariantMap>

#include <time.h>

namespace kivo {

const QString StaffAccess::kPinKey = QStringLiteral("kivo_staff_pin");
const QString StaffAccess::kFailuresKey = QStringLiteral("kivo_staff_failures");
const QString StaffAccess::kLockKey = QStringLiteral("kivo_staff_lock");
const QString StaffAccess::kOldLockKey = QStringLiteral("kivo_staff_locked_until");

namespace {

constexpr char kScheme[] = "pbkdf2-sha256";
constexpr int kHashBytes = 32;
constexpr int kSaltBytes = 16;

QByteArray derive(const QString& pin, const QByteArray& salt, int iterations)
{
    return pbkdf2Sha256(pin.toUtf8(), salt, iterations, kHashBytes);
}

}  // namespace

StaffAccess::StaffAccess(Clock clock) : clock_(std::move(clock)) {}

StaffAccess::Instant StaffAccess::bootClock()
{
    // Read once and kept for the life of the process, since the boot id cannot change while the
    // process runs.
    static const QString boot = [] {
        QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().trimmed()) : QStringLiteral("unknown");
    }();
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    // Whole milliseconds, rounded down: 12 s and 345678901 ns give 12345.
    return {boot, std::chrono::milliseconds(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000)};
}

StaffAccess::Instant StaffAccess::now() const
{
    return clock_ ? clock_() : bootClock();
}

namespace {

void startLock(const StaffAccess::Instant& at)
{
    UserDefaults& defaults = UserDefaults::standard();
    // The old key has to go: while it exists, lockRemaining() starts the lock afresh on each call,
    // and the lock would never run out.
    defaults.removeObject(StaffAccess::kOldLockKey);
    defaults.setObject(StaffAccess::kLockKey,
                       QVariantMap{{QStringLiteral("boot"), at.boot},
                                   {QStringLiteral("started_ms"), qint64(at.sinceBoot.count())}});
}

}  // namespace

bool StaffAccess::hasPin()
{
    return !UserDefaults::standard().stringForKey(kPinKey).isEmpty();
}

bool StaffAccess::isValidPin(const QString& pin)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{4,12}$"));
    return digits.match(pin).hasMatch();
}

QString StaffAccess::hashPin(const QString& pin, const QByteArray& salt, int iterations)
{
    // Base64 contains no "$", so check() can split the result into exactly four parts. The
    // iteration count is stored with the hash, so a PIN stored under another count can still be
    // checked.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derive(pin, salt, iterations).toBase64()));
}

bool StaffAccess::storePin(const QString& pin, QString& error, int iterations)
{
    if (!isValidPin(pin)) {
        error = QStringLiteral("a staff PIN is 4 to 12 digits; nothing stored");
        return false;
    }
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    UserDefaults& defaults = UserDefaults::standard();
    // The chain stops at the first step that fails. Clearing the lock keys means that setting a
    // new PIN also opens a locked pad.
    if (!defaults.setObject(kPinKey, hashPin(pin, salt, iterations)) || !defaults.removeObject(kFailuresKey) ||
        !defaults.removeObject(kLockKey) || !defaults.removeObject(kOldLockKey) || !defaults.synchronize()) {
        error = QStringLiteral("the staff PIN could not be written to the settings file");
        return false;
    }
    return true;
}

std::optional<std::chrono::seconds> StaffAccess::lockRemaining()
{
    UserDefaults& defaults = UserDefaults::standard();
    const Instant at = now();
    if (defaults.hasKey(kOldLockKey)) {
        // A lock measured on the wall clock cannot be trusted to end in time:
        // it starts again on the boot clock.
        startLock(at);
    }
    // After the old form was replaced above, this reads the record just written, so the full time
    // is reported.
    const QVariantMap lock = defaults.objectForKey(kLockKey).toMap();
    if (lock.isEmpty()) {
        return std::nullopt;
    }
    if (lock.value(QStringLiteral("boot")).toString() != at.boot) {
        // Another boot's clock: the time since then is unknown.
        startLock(at);
        return std::chrono::seconds(kLockSeconds);
    }
    const qint64 started = lock.value(QStringLiteral("started_ms")).toLongLong();
    // Clamped at zero, so a start later than the present instant gives the full lock and never a
    // longer one.
    const qint64 elapsed = std::max<qint64>(0, at.sinceBoot.count() - started);
    const qint64 leftMs = qint64(kLockSeconds) * 1000 - elapsed;
    // The expired record stays in the defaults; check() removes it together with the count.
    if (leftMs <= 0) {
        return std::nullopt;
    }
    // Rounded up, so a running lock never reports 0 seconds. Started at 100000 ms and asked at
    // 160500 ms, 239500 ms are left, which gives 240 s.
    return std::chrono::seconds((leftMs + 999) / 1000);
}

int StaffAccess::failures() const
{
    return UserDefaults::standard().objectForKey(kFailuresKey).toInt();
}

StaffAccess::Result StaffAccess::check(const QString& pin)
{
    UserDefaults& defaults = UserDefaults::standard();
    const QString stored = defaults.stringForKey(kPinKey);
    if (stored.isEmpty()) {
        return Result::NoPin;
    }
    // Asked before any hashing, so a try during the lock is neither compared nor counted.
    if (lockRemaining()) {
        return Result::Locked;
    }
    if (defaults.hasKey(kLockKey)) {
        // A lock that has run out: a fresh count.
        defaults.removeObject(kLockKey);
        defaults.removeObject(kFailuresKey);
    }

    const QStringList parts = stored.split(QLatin1Char('$'));
    bool countOk = false;
    // value() gives an empty string when there is no second part; toInt() then fails and countOk
    // stays false.
    const int iterations = parts.value(1).toInt(&countOk);
    bool right = false;
    if (parts.size() == 4 && parts[0] == QLatin1String(kScheme) && countOk && iterations > 0) {
        const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
        const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
        // A PIN of the wrong shape skips the slow derivation but still counts as a wrong try
        // below, as does a stored PIN that cannot be read.
        right = isValidPin(pin) && sameSecret(derive(pin, salt, iterations), expected);
    } else {
        qCWarning(lcApp, "staff: the stored PIN is not in a form this kiosk reads; set it again");
    }

    if (right) {
        defaults.removeObject(kFailuresKey);
        return Result::Accepted;
    }
    // With four failures stored, the next wrong PIN makes five: the count is removed and the lock
    // starts, so failures() is 0 during the lock. With two stored, three is written.
    const int count = failures() + 1;
    if (count >= kMaxFailures) {
        defaults.removeObject(kFailuresKey);
        startLock(now());
        qCWarning(lcApp, "staff: %d wrong PINs; the PIN pad is locked for %d minutes", kMaxFailures,
                  kLockSeconds / 60);
    } else {
        defaults.setObject(kFailuresKey, count);
    }
    return Result::Wrong;
}

int StaffAccess::runSetPin(std::FILE* input)
{
    return runProvisioningCommand(
        input, "Staff PIN (4 to 12 digits): ",
        [](const QString& pin, QString& error) { return storePin(pin.trimmed(), error); }, "staff PIN stored");
}

}  // namespace kivo
