/*
 * Appends usage records to one property list file per calendar day and posts the files of other
 * days to the catalogue service as JSON. A record goes from the clock through the day's file name
 * into a rewritten list; a check later reads that list back, sends it, and deletes the file once
 * the service answers 200. Any other outcome leaves the file in place for a later check. The day
 * of the last check and the set of paths being sent are shared by the whole process, each under
 * its own mutex.
 */
#include "sync/LogManager.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Documents.h"
#include "platform/core/HttpClient.h"
#include "platform/core/Logging.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"
#include "sync/CatalogueService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <mutex>

namespace kivo {

const QString LogManager::kUnreadableSuffix = QStringLiteral(".unreadable");
const QString LogManager::kLastUploadKey = QStringLiteral("kivo_last_upload");

namespace {

// These three keys name the fields both in the day file and in the uploaded JSON, so changing one
// affects files already on disk as well as the service.
const QString kEntityId = QStringLiteral("EntityID");
const QString kActionType = QStringLiteral("ActionType");
const QString kCreatedOn = QStringLiteral("CreatedOn");

// Day files whose upload is under way: a second check while the first answer
// is still out does not send the same records twice.
std::mutex gUploadsMutex;
QSet<QString> gUploading;

// The day of this process's last check.
std::mutex gCheckMutex;
QDate gLastCheckDay;

// Moves an unreadable day file out of the way under a name no check picks up,
// keeping any file moved aside before. False when it could not be moved.
bool moveAside(const QString& path)
{
    const QString target = AtomicFile::moveAside(path);
    if (target.isNull()) {
        qCWarning(lcSync, "day file %s cannot be read as a list of records and could not be moved aside",
                  qUtf8Printable(QFileInfo(path).fileName()));
        return false;
    }
    qCWarning(lcSync, "day file %s cannot be read as a list of records; moved aside as %s",
              qUtf8Printable(QFileInfo(path).fileName()), qUtf8Printable(QFileInfo(target).fileName()));
    return true;
}

// Rebuilds each record from the three known keys, so anything else in it is not sent. A missing
// number goes out as 0 and a missing time as an empty string.
QByteArray jsonBody(const QVariantList& records)
{
    QJsonArray array;
    for (const QVariant& item : records) {
        const QVariantMap record = item.toMap();
        QJsonObject object;
        object.insert(kEntityId, QJsonValue(record.value(kEntityId).toLongLong()));
        object.insert(kActionType, QJsonValue(record.value(kActionType).toInt()));
        object.insert(kCreatedOn, QJsonValue(record.value(kCreatedOn).toString()));
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

}  // namespace

LogManager::LogManager(Clock clock, QVariantMap configuration)
    : clock_(std::move(clock)), configuration_(std::move(configuration))
{
}

QDateTime LogManager::now() const
{
    return clock_ ? clock_() : QDateTime::currentDateTime();
}

QString LogManager::todayLogFilename() const
{
    return logFilenameFor(now().date());
}

// The pattern is anchored at the start but not at the end, so "2017_3_9.log" matches and so does
// "2017_3_9.log.unreadable", while "x2017_3_9.log" does not.
bool LogManager::isDayFileName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d+_\\d+_\\d+\\.log"));
    return pattern.match(name).hasMatch();
}

// Month and day are not padded: 9 March 2017 gives "2017_3_9.log". Sorting by name is therefore
// not sorting by date, as "2017_10_1.log" comes before "2017_3_9.log".
QString LogManager::logFilenameFor(const QDate& day)
{
    return QStringLiteral("%1_%2_%3.log").arg(day.year()).arg(day.month()).arg(day.day());
}

// The sign is written apart from the digits because whole hours alone would lose it: an offset of
// -1800 seconds is 30 minutes, giving "-0030". An offset of 19800 seconds is 330 minutes, giving
// "+0530".
QString LogManager::createdOnText(const QDateTime& time)
{
    const int offset = time.offsetFromUtc();
    const int minutes = (offset < 0 ? -offset : offset) / 60;
    return QLocale::c().toString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Keeps two cases apart for its callers: a missing file is an empty list, to which a first record
// can be added, while a file that is not a list of maps gives no value and must not be
// overwritten. One bad item rejects the whole file.
std::optional<QVariantList> LogManager::readRecords(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        return QVariantList();
    }
    const std::optional<QVariant> value = PropertyList::readFile(path);
    if (!value || value->typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    const QVariantList list = value->toList();
    for (const QVariant& item : list) {
        if (item.typeId() != QMetaType::QVariantMap) {
            return std::nullopt;
        }
    }
    return list;
}

void LogManager::addItem(qint64 entityId, int actionType)
{
    // One reading of the clock gives both the record's time and its day file,
    // so a record stamped just before midnight never lands in the next day.
    const QDateTime time = now();
    const QString path = Documents::filePath(logFilenameFor(time.date()));
    QVariantMap record;
    record.insert(kEntityId, entityId);
    record.insert(kActionType, static_cast<qint64>(actionType));
    record.insert(kCreatedOn, createdOnText(time));

    std::optional<QVariantList> records = readRecords(path);
    if (!records) {
        // What the file holds cannot be read, but it must not be lost by
        // writing the day's next record over it.
        if (!moveAside(path)) {
            return;
        }
        records = QVariantList();
    }
    records->append(record);
    QString reason;
    // The day's whole list is written again for each record; nothing is appended in place.
    if (!PropertyList::writeFileAtomically(path, *records, FileAccess::OwnerOnly, &reason)) {
        qCWarning(lcSync, "the record was not logged: %s", qUtf8Printable(reason));
    }
}

// The first call in a process always checks, since no day is stored yet. The lock is released
// before checkFiles(), which takes the same non-recursive mutex and would otherwise deadlock.
void LogManager::checkFilesIfDayChanged()
{
    {
        std::lock_guard lock(gCheckMutex);
        if (gLastCheckDay.isValid() && gLastCheckDay == now().date()) {
            return;
        }
    }
    checkFiles();
}

QStringList LogManager::finishedDayFiles() const
{
    const QString today = todayLogFilename();
    const QDir folder(Documents::path());
    QStringList finished;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
        // Today's file is left out because addItem() still writes to it.
        if (name.endsWith(QLatin1String(".log")) && name != today) {
            finished.append(folder.filePath(name));
        }
    }
    return finished;
}

void LogManager::checkFiles()
{
    {
        std::lock_guard lock(gCheckMutex);
        // The day is stored before any upload is tried, so a failed upload does not make
        // checkFilesIfDayChanged() try again the same day; a direct call of checkFiles() does.
        gLastCheckDay = now().date();
    }
    for (const QString& path : finishedDayFiles()) {
        upload(path);
    }
}

QVariantMap LogManager::lastUpload()
{
    return UserDefaults::standard().objectForKey(kLastUploadKey).toMap();
}

// There is a single entry, so with several files under way the last answer to arrive is the one
// kept.
void LogManager::recordUpload(const QString& name, const QString& result)
{
    UserDefaults::standard().setObject(
        kLastUploadKey, QVariantMap{{QStringLiteral("file"), name},
                                    {QStringLiteral("at"), QDateTime::currentDateTimeUtc()},
                                    {QStringLiteral("result"), result}});
}

void LogManager::upload(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const std::optional<QVariantList> records = readRecords(path);
    if (!records) {
        moveAside(path);
        return;
    }
    // readRecords() reports a missing file as an empty list, so without this test a file that is
    // already gone would be posted as an empty array.
    if (!QFileInfo::exists(path)) {
        return;
    }
    const QString url = CatalogueService(configuration_).urlForPath(CatalogueService::kUploadLogFeedPath);
    if (url.isNull()) {
        qCInfo(lcSync, "no service_url configured; %s stays for a later upload", qUtf8Printable(name));
        return;
    }
    {
        std::lock_guard lock(gUploadsMutex);
        if (gUploading.contains(path)) {
            return;
        }
        // From here on the path is skipped by other checks until the completion below takes it out
        // again.
        gUploading.insert(path);
    }

    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    CatalogueService::authorise(request);
    request.body = jsonBody(*records);

    // The completion captures the path and name by value and not the manager, which may therefore
    // be destroyed before the answer arrives.
    HttpClient::shared().send(std::move(request), [path, name](const HttpResponse& response) {
        // Only 200 counts as accepted; another success status such as 204 keeps the file.
        if (!response.error && response.status == 200) {
            if (!QFile::remove(path)) {
                qCWarning(lcSync, "%s was accepted but could not be deleted", qUtf8Printable(name));
            }
            recordUpload(name, QStringLiteral("accepted"));
        } else if (response.error) {
            qCInfo(lcSync, "upload of %s failed: %s", qUtf8Printable(name),
                   qUtf8Printable(response.error->description));
            recordUpload(name, QStringLiteral("failed: %1").arg(response.error->description));
        } else {
            qCInfo(lcSync, "upload of %s answered %d; kept for the next check", qUtf8Printable(name),
                   response.status);
            recordUpload(name, QStringLiteral("answered %1; kept").arg(response.status));
        }
        // The path is released last, so a check that comes while the file is being deleted still
        // finds it in the set.
        std::lock_guard lock(gUploadsMutex);
        gUploading.remove(path);
    });
}

}  // namespace kivo
