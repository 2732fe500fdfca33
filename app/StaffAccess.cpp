/*
 * Checks a staff PIN against a salted PBKDF2 hash and locks the PIN pad after too many wrong
 * tries. The hash, the failure count and the end of the lock are kept in the user defaults, so
 * separate StaffAccess objects share them. storePin() writes the hash and clears the other two;
 * check() reads all three and updates the count and the lock.
 */
#include "app/StaffAccess.h"

#include "app/ProvisioningCommand.h"
#include "platform/core/Logging.h"
#include "platform/core/UserDefaults.h"
#include "util/SecretCompare.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace kivo {

const QString StaffAccess::kPinKey = QStringLiteral("kivo_staff_pin");
const QString StaffAccess::kFailuresKey = QStringLiteral("kivo_staff_failures");
const QString StaffAccess::kLockedUntilKey = QStringLiteral("kivo_staff_locked_until");

namespace {

constexpr char kScheme[] = "pbkdf2-sha256";
constexpr int kHashBytes = 32;
constexpr int kSaltBytes = 16;

QByteArray derive(const QString& pin, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, pin.toUtf8(), salt, iterations,
                                              kHashBytes);
}

}  // namespace

StaffAccess::StaffAccess(Clock clock) : clock_(std::move(clock)) {}

QDateTime StaffAccess::now() const
{
    // A clock given to the constructor replaces the system time, which lets a caller move past a
    // lock without waiting.
    return clock_ ? clock_() : QDateTime::currentDateTimeUtc();
}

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
    // Base64 has no "$", so check() can split the text into exactly four parts. The iteration
    // count is stored along with the hash, so PINs stored with a different count can still be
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
    // A fresh salt for each stored PIN makes equal PINs give different hashes.
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    UserDefaults& defaults = UserDefaults::standard();
    // The chain stops at the first failure. Clearing the count and the lock means a new PIN can be
    // used at once, even while the pad is locked.
    if (!defaults.setObject(kPinKey, hashPin(pin, salt, iterations)) || !defaults.removeObject(kFailuresKey) ||
        !defaults.removeObject(kLockedUntilKey) || !defaults.synchronize()) {
        error = QStringLiteral("the staff PIN could not be written to the settings file");
        return false;
    }
    return true;
}

std::optional<QDateTime> StaffAccess::lockedUntil() const
{
    const QVariant until = UserDefaults::standard().objectForKey(kLockedUntilKey);
    if (!until.isValid()) {
        return std::nullopt;
    }
    const QDateTime end = until.toDateTime();
    // A lock ending exactly now has run out. A value that is not a date counts as no lock.
    if (!end.isValid() || end <= now()) {
        return std::nullopt;
    }
    return end;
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
    // Tested before the PIN is looked at: during a lock even the right PIN is refused, and tries
    // are not counted.
    if (lockedUntil()) {
        return Result::Locked;
    }
    if (defaults.hasKey(kLockedUntilKey)) {
        // A lock that has run out: a fresh count.
        defaults.removeObject(kLockedUntilKey);
        defaults.removeObject(kFailuresKey);
    }

    const QStringList parts = stored.split(QLatin1Char('$'));
    bool countOk = false;
    const int iterations = parts.value(1).toInt(&countOk);
    bool right = false;
    // Any other form leaves right false, so the try is counted as a wrong one below.
    if (parts.size() == 4 && parts[0] == QLatin1String(kScheme) && countOk && iterations > 0) {
        const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
        const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
        // A PIN of the wrong shape is turned down before the costly derivation.
        right = isValidPin(pin) && sameSecret(derive(pin, salt, iterations), expected);
    } else {
        qCWarning(lcApp, "staff: the stored PIN is not in a form this kiosk reads; set it again");
    }

    if (right) {
        defaults.removeObject(kFailuresKey);
        return Result::Accepted;
    }
    const int count = failures() + 1;
    // The try that reaches the limit starts the lock but still returns Wrong; Locked comes from
    // the next call on. The count is dropped because the lock replaces it.
    if (count >= kMaxFailures) {
        defaults.removeObject(kFailuresKey);
        defaults.setObject(kLockedUntilKey, now().addSecs(kLockSeconds));
        qCWarning(lcApp, "staff: %d wrong PINs; the PIN pad is locked for %d minutes", kMaxFailures,
                  kLockSeconds / 60);
    } else {
        defaults.setObject(kFailuresKey, count);
    }
    return Result::Wrong;
}

int StaffAccess::runSetPin(std::FILE* input)
{
    // Trimmed because isValidPin() accepts digits only, and a stray space around the typed PIN
    // would have it refused.
    return runProvisioningCommand(
        input, "Staff PIN (4 to 12 digits): ",
        [](const QString& pin, QString& error) { return storePin(pin.trimmed(), error); }, "staff PIN stored");
}

}  // namespace kivo
