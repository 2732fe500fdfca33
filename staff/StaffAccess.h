#pragma once

#include <QString>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

namespace kivo {

// The staff PIN and the lock of the PIN pad. The PIN is stored in the user
// defaults (whose file only the kiosk's user can read) as a salted, slow hash,
// "pbkdf2-sha256$<iterations>$<salt>$<hash>" (PBKDF2-HMAC-SHA256, base64
// salt and hash), never as itself, and is never logged. Five wrong PINs in a
// row lock the pad for five minutes; the count and the start of the lock are
// kept in the user defaults too, so a restart does not lift the lock. The lock
// is timed on the boot clock, which a wrong wall clock cannot stretch or cut
// short; a lock found from an earlier boot (or in an older form) starts
// again at its full length, so a reboot does not lift it either.
//
// Threads: the main thread, one check at a time.
class StaffAccess {
public:
    // A moment on the boot clock: the boot it belongs to and the time since
    // that boot began.
    struct Instant {
        QString boot;
        std::chrono::milliseconds sinceBoot{0};
    };
    using Clock = std::function<Instant()>;
    // The system's boot clock (CLOCK_BOOTTIME and the kernel's boot id).
    static Instant bootClock();

    enum class Result {
        Accepted,  // the right PIN: the failures are forgotten
        Wrong,     // a wrong PIN, counted
        Locked,    // the pad is locked; the PIN was not looked at
        NoPin,     // no PIN is set: staff mode cannot be opened
    };

    static const QString kPinKey;          // "kivo_staff_pin"
    static const QString kFailuresKey;     // "kivo_staff_failures"
    static const QString kLockKey;         // "kivo_staff_lock": {boot, started_ms}
    static const QString kOldLockKey;      // "kivo_staff_locked_until", a wall-clock end of older kiosks
    static constexpr int kMaxFailures = 5;
    static constexpr int kLockSeconds = 5 * 60;
    static constexpr int kIterations = 120000;

    // `clock` gives the current instant; the boot clock when empty.
    explicit StaffAccess(Clock clock = {});

    static bool hasPin();
    // A PIN is 4 to 12 digits.
    static bool isValidPin(const QString& pin);
    // Stores the hash of a valid PIN with a new random salt and clears the
    // lock; false, with `error` set, when the PIN is not valid or cannot be
    // written. `iterations` is for tests, which need not be slow.
    static bool storePin(const QString& pin, QString& error, int iterations = kIterations);
    // The stored form of `pin` with this salt and count.
    static QString hashPin(const QString& pin, const QByteArray& salt, int iterations);

    Result check(const QString& pin);
    // The time left of the lock while the pad is locked; none otherwise. A
    // lock from another boot, or in the older wall-clock form, starts again.
    std::optional<std::chrono::seconds> lockRemaining();
    // Wrong PINs since the last right one or the last lock.
    int failures() const;
    int attemptsLeft() const { return kMaxFailures - failures(); }

    // `kivo --set-staff-pin`: reads the PIN from `input` (echo off at a
    // terminal), stores its hash, reports to standard error; returns the
    // process exit status.
    static int runSetPin(std::FILE* input);

private:
    Instant now() const;
    Clock clock_;
};

}  // namespace kivo
