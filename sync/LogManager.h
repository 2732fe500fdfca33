#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kivo {

// The activity log: every meaningful choice of a customer is appended as one
// record (EntityID, ActionType, CreatedOn) to the current day's file in the
// documents folder, an XML property list named "<year>_<month>_<day>.log"
// without leading zeros. Finished days are sent to the catalogue service as
// JSON and deleted once it answers 200.
//
// A day file that cannot be read back as a list of records is moved aside as
// "<name>.unreadable" (never overwritten, uploaded or deleted) so that staff
// can look at it; the day starts a new list.
//
// Holds no state but its clock and the configuration's values (which name
// the service the days go to); callers make a fresh one for each use.
class LogManager {
public:
    using Clock = std::function<QDateTime()>;

    static const QString kUnreadableSuffix;  // ".unreadable"
    static const QString kLastUploadKey;     // "kivo_last_upload"

    // `clock` gives the current local time; the system clock when empty.
    // `configuration` names the service ("service_url"); without one the
    // finished days stay for a later upload.
    explicit LogManager(Clock clock = {}, QVariantMap configuration = {});

    // Appends one record to the current day's file and writes the file back
    // whole, atomically.
    void addItem(qint64 entityId, int actionType);
    // Uploads every ".log" file of the documents folder but today's.
    void checkFiles();
    // Runs checkFiles() when the day has changed since this process's last
    // check (or there was none). A full-screen kiosk never goes to the
    // background, so the home screen calls this each time it appears and a
    // finished day goes out at the first return home of the next day.
    void checkFilesIfDayChanged();
    // The paths of those files: the finished days waiting for upload.
    QStringList finishedDayFiles() const;
    // The last upload's outcome, kept in the user defaults for staff:
    // "file", "at" (UTC) and "result" ("accepted", "answered 500; kept",
    // "failed: <reason>"); empty before the first upload.
    static QVariantMap lastUpload();
    // Sends one day file; it is deleted when the service answers 200 and kept
    // for the next check otherwise. Returns at once.
    void upload(const QString& path);

    // The current day file's name, such as "2017_3_9.log".
    QString todayLogFilename() const;
    // The day file's name for `day`.
    static QString logFilenameFor(const QDate& day);
    // True for a day file's name and the names made from it (the temporary
    // file of a write, a file moved aside).
    static bool isDayFileName(const QString& name);

    // A time as the records hold it: "yyyy-MM-dd HH:mm:ss.SSS" and the
    // offset from UTC as +HHMM or -HHMM, Gregorian, in the time's own zone.
    static QString createdOnText(const QDateTime& time);
    // The records of a day file; an empty list when there is no file; none
    // when the file exists but is not a list of records.
    static std::optional<QVariantList> readRecords(const QString& path);

private:
    QDateTime now() const;
    static void recordUpload(const QString& name, const QString& result);
    Clock clock_;
    QVariantMap configuration_;
};

}  // namespace kivo
