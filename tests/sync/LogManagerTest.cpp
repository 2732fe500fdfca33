/*
 * Tests that kiosk actions are logged to one property list file per local day and that finished
 * days are uploaded and then removed. A fixed clock decides which day a LogManager believes it is,
 * so midnight can be crossed without waiting. The tests build a new LogManager for nearly every
 * step, so whatever must carry over lives in the day files or in state shared between instances.
 * Uploads run in the background: a test must configure the server first, start a check, and wait
 * for pending transfers to reach zero before it looks at files, rows or requests.
 */
#include "platform/core/HttpClient.h"
#include "platform/core/Configuration.h"
#include "platform/core/PropertyList.h"
#include "sync/LogManager.h"
#include "tests/sync/SyncTestSupport.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

namespace kivo::test {
namespace {

// Handed both to the service as the token it accepts and to the kiosk's own store, so an upload is
// accepted unless a test gives the service another one.
const QString kToken = QStringLiteral("kiosk-7f3a");

// Local time, not UTC, so that an expected name such as 2017_3_9.log holds in whatever time zone
// the tests run.
QDateTime localTime(int year, int month, int day, int hour, int minute, int second, int ms)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::LocalTime);
}

// The time is captured by value, so the clock stays valid after the caller's argument, often a
// temporary, is gone.
LogManager::Clock fixedClock(const QDateTime& time)
{
    return [time] { return time; };
}

class LogManagerTest : public SyncEnvironment {
protected:
    QString dayFile(const QString& name) const { return documentsFile(name); }

    // Writes a finished day file with `count` records.
    void writeDay(const QString& name, int count)
    {
        LogManager log(fixedClock(localTime(2017, 3, 1, 12, 0, 0, 0)));
        // Entity IDs count up from 100, so a count of 3 gives 100, 101 and 102. CreatedOn is the
        // same whatever the file's name says, so a check that sends or keeps these files has to go
        // by the name.
        QVariantList records;
        for (int i = 0; i < count; ++i) {
            records.append(QVariantMap{{QStringLiteral("EntityID"), qint64(100 + i)},
                                       {QStringLiteral("ActionType"), qint64(1)},
                                       {QStringLiteral("CreatedOn"), QStringLiteral("2017-03-01 12:00:00.000+0000")}});
        }
        // A failed ASSERT leaves just this helper; the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(PropertyList::writeFileAtomically(dayFile(name), records));
    }

    // One path for the whole test, so services started one after another add to the same store and
    // row counts run across them.
    QString storeFile() const { return scratch_.filePath(QStringLiteral("store.sqlite")); }

    // The LogManager is a temporary, gone before the wait begins, so its uploads have to finish
    // without it. The ASSERT returns from this helper alone.
    void checkAndWait(const QDateTime& now)
    {
        LogManager(fixedClock(now), Configuration::load()).checkFiles();
        ASSERT_TRUE(waitFor([] { return HttpClient::shared().pendingTransfers() == 0; }));
    }
};

TEST_F(LogManagerTest, RecordsAreAppendedToTheDayFileInOrder)
{
    const QDateTime first = localTime(2017, 3, 9, 10, 15, 30, 250);
    LogManager(fixedClock(first)).addItem(42, 1);
    const QString path = dayFile(QStringLiteral("2017_3_9.log"));
    auto records = LogManager::readRecords(path);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1);

    // A second instance has to read back the first record and add after it; nothing but the file
    // links the two.
    LogManager(fixedClock(first.addSecs(60))).addItem(7, 6);
    records = LogManager::readRecords(path);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2);
    const QVariantMap a = records->at(0).toMap();
    const QVariantMap b = records->at(1).toMap();
    EXPECT_EQ(a.value("EntityID").toLongLong(), 42);
    EXPECT_EQ(a.value("ActionType").toLongLong(), 1);
    EXPECT_EQ(a.value("CreatedOn").toString(), LogManager::createdOnText(first));
    // The line above gets its expected text from createdOnText itself, so this pattern pins the
    // format on its own. Just the offset is left open, as it depends on the machine's time zone.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^2017-03-09 10:15:30\.250[+-]\d{4}$)"))
                    .match(a.value("CreatedOn").toString())
                    .hasMatch())
        << a.value("CreatedOn").toString().toStdString();
    EXPECT_EQ(b.value("EntityID").toLongLong(), 7);
    EXPECT_EQ(b.value("ActionType").toLongLong(), 6);
}

TEST_F(LogManagerTest, ARecordThatCannotBeWrittenKeepsTheDaysEarlierRecords)
{
    const QDateTime time = localTime(2017, 3, 9, 10, 15, 30, 250);
    for (int i = 0; i < 20; ++i) {
        LogManager(fixedClock(time)).addItem(i, 1);
    }
    const QString path = dayFile(QStringLiteral("2017_3_9.log"));
    // The limit is the size of the file with 20 records. A list of 21 is longer, so writing it
    // must fail partway, and the old file survives only if the new one is written elsewhere first.
    const qint64 size = QFileInfo(path).size();
    LogCapture log;
    {
        // The limit ends with this block, while the log capture outside it is still there to be
        // read.
        FileSizeLimit limit(size);
        LogManager(fixedClock(time)).addItem(99, 1);
    }
    EXPECT_TRUE(log.contains(QStringLiteral("the record was not logged: could not write 2017_3_9.log (write)")));
    const auto records = LogManager::readRecords(path);
    ASSERT_TRUE(records);
    EXPECT_EQ(records->size(), 20);
    // Masking with the group and other read bits must leave nothing: the log is readable by its
    // owner alone.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

TEST_F(LogManagerTest, TimesCarryTheirOffsetFromUtc)
{
    struct Case {
        const char* name;
        int offsetSeconds;
        const char* text;
    };
    // The last offset is -(5 * 3600 + 30 * 60) = -19800 seconds, printed as -0530. The 7
    // milliseconds must be padded to 007.
    const Case cases[] = {
        {"UTC", 0, "2017-03-09 08:05:09.007+0000"},
        {"an hour east", 3600, "2017-03-09 08:05:09.007+0100"},
        {"five and a half hours west", -19800, "2017-03-09 08:05:09.007-0530"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDateTime time(QDate(2017, 3, 9), QTime(8, 5, 9, 7), QTimeZone(c.offsetSeconds));
        EXPECT_EQ(LogManager::createdOnText(time), QString::fromLatin1(c.text));
    }
}

TEST_F(LogManagerTest, RecordsAroundMidnightGoToTheirOwnDaysAndTheOldDayIsSent)
{
    ServiceProcess service({"--token", kToken, "--store", storeFile()});
    ASSERT_TRUE(service.isListening());
    configure(service.url());
    storeToken(kToken);

    // The two times are one millisecond apart, yet belong to different day files.
    const QDateTime beforeMidnight = localTime(2017, 3, 9, 23, 59, 59, 999);
    const QDateTime afterMidnight = localTime(2017, 3, 10, 0, 0, 0, 0);
    LogManager(fixedClock(beforeMidnight)).addItem(1, 1);
    LogManager(fixedClock(afterMidnight)).addItem(2, 1);
    ASSERT_EQ(LogManager::readRecords(dayFile("2017_3_9.log"))->size(), 1);
    ASSERT_EQ(LogManager::readRecords(dayFile("2017_3_10.log"))->size(), 1);

    // At exactly 00:00 the new day is already today, so its file stays and the day before counts
    // as finished.
    checkAndWait(afterMidnight);

    EXPECT_FALSE(QFile::exists(dayFile("2017_3_9.log")));
    EXPECT_TRUE(QFile::exists(dayFile("2017_3_10.log")));
    EXPECT_EQ(queryValue(storeFile(), "select count(*) from log_feed"), "1");
    EXPECT_EQ(queryValue(storeFile(), "select entity_id from log_feed"), "1");
    EXPECT_EQ(queryValue(storeFile(), "select created_on from log_feed"), LogManager::createdOnText(beforeMidnight));
}

TEST_F(LogManagerTest, ARecordStampedJustBeforeMidnightStaysInItsDayWhileTheClockMovesOn)
{
    // The clock passes midnight right after the first time it is read.
    const QDateTime beforeMidnight = localTime(2017, 3, 9, 23, 59, 59, 999);
    const QDateTime afterMidnight = localTime(2017, 3, 10, 0, 0, 0, 0);
    // The count sits behind a shared pointer so that copies of the clock go on with one count, and
    // so that a lambda that is not mutable can still raise it.
    auto readings = std::make_shared<int>(0);
    LogManager([readings, beforeMidnight, afterMidnight] {
        return (*readings)++ == 0 ? beforeMidnight : afterMidnight;
    }).addItem(9, 3);

    // If addItem read the clock once for the stamp and again for the file name, the record would
    // land in the next day's file.
    EXPECT_FALSE(QFile::exists(dayFile("2017_3_10.log")));
    const auto records = LogManager::readRecords(dayFile("2017_3_9.log"));
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1);
    EXPECT_EQ(records->at(0).toMap().value("CreatedOn").toString(), LogManager::createdOnText(beforeMidnight));
}

TEST_F(LogManagerTest, ACheckSendsEveryPastDayAndKeepsToday)
{
    ServiceProcess service({"--token", kToken, "--store", storeFile()});
    ASSERT_TRUE(service.isListening());
    configure(service.url());
    storeToken(kToken);
    writeDay("2017_3_6.log", 1);
    writeDay("2017_3_7.log", 2);
    writeDay("2017_3_8.log", 3);
    writeDay("2017_3_9.log", 4);
    // Contains .log but is not named like a day file, so the check must leave it alone.
    const QString other = documentsFile("perfume_database.sqlite.log.bak");
    QFile(other).open(QIODevice::WriteOnly);

    checkAndWait(localTime(2017, 3, 9, 9, 0, 0, 0));

    EXPECT_FALSE(QFile::exists(dayFile("2017_3_6.log")));
    EXPECT_FALSE(QFile::exists(dayFile("2017_3_7.log")));
    EXPECT_FALSE(QFile::exists(dayFile("2017_3_8.log")));
    EXPECT_TRUE(QFile::exists(dayFile("2017_3_9.log")));
    EXPECT_TRUE(QFile::exists(other));
    // 1 + 2 + 3 rows from the three past days; today's 4 are not among them.
    EXPECT_EQ(queryValue(storeFile(), "select count(*) from log_feed"), "6");
    EXPECT_EQ(queryValue(storeFile(), "select count(distinct token_fingerprint) from log_feed"), "1");
    // The store may tell kiosks apart by a fingerprint, but must not hold the token itself.
    EXPECT_NE(queryValue(storeFile(), "select token_fingerprint from log_feed"), kToken);
}

TEST_F(LogManagerTest, AFinishedDayGoesOutAtTheFirstCheckOfTheNextDay)
{
    ServiceProcess service({"--token", kToken, "--store", storeFile()});
    ASSERT_TRUE(service.isListening());
    configure(service.url());
    storeToken(kToken);
    // There is nothing to send yet. This check makes 8 March the day last checked, which the calls
    // below, made on other instances, compare with.
    checkAndWait(localTime(2017, 3, 8, 9, 0, 0, 0));
    LogManager(fixedClock(localTime(2017, 3, 8, 23, 59, 0, 0))).addItem(42, 1);

    // The same day: nothing is checked, so a past day's file written now stays.
    writeDay("2017_3_6.log", 1);
    LogManager(fixedClock(localTime(2017, 3, 8, 23, 59, 30, 0)), Configuration::load()).checkFilesIfDayChanged();
    ASSERT_TRUE(waitFor([] { return HttpClient::shared().pendingTransfers() == 0; }));
    EXPECT_TRUE(QFile::exists(dayFile("2017_3_6.log")));
    EXPECT_TRUE(QFile::exists(dayFile("2017_3_8.log")));

    // The next day: the finished days go out, once.
    LogManager(fixedClock(localTime(2017, 3, 9, 0, 5, 0, 0)), Configuration::load()).checkFilesIfDayChanged();
    ASSERT_TRUE(waitFor([] { return HttpClient::shared().pendingTransfers() == 0; }));
    EXPECT_FALSE(QFile::exists(dayFile("2017_3_8.log")));
    EXPECT_FALSE(QFile::exists(dayFile("2017_3_6.log")));
    // One row is the record added on 8 March, the other comes from the file for 6 March.
    EXPECT_EQ(queryValue(storeFile(), "select count(*) from log_feed"), "2");
    writeDay("2017_3_7.log", 1);
    // 9 March was checked at 00:05, so at 08:00 the file for 7 March, though past, has to wait.
    LogManager(fixedClock(localTime(2017, 3, 9, 8, 0, 0, 0)), Configuration::load()).checkFilesIfDayChanged();
    ASSERT_TRUE(waitFor([] { return HttpClient::shared().pendingTransfers() == 0; }));
    EXPECT_TRUE(QFile::exists(dayFile("2017_3_7.log")));
}

TEST_F(LogManagerTest, ARefusedUploadKeepsTheFileUntilTheServiceAccepts)
{
    // Written once, before the loop: each refusal must leave the file in place for the next
    // attempt.
    writeDay("2017_3_8.log", 2);
    const QDateTime now = localTime(2017, 3, 9, 9, 0, 0, 0);
    storeToken(kToken);
    struct Case {
        const char* name;
        QStringList arguments;
    };
    const Case refusals[] = {
        {"a 500", {"--token", kToken, "--fault", "status500"}},
        {"a dropped connection", {"--token", kToken, "--fault", "drop"}},
        {"a token the service does not accept", {"--token", "another"}},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        ServiceProcess service(c.arguments + QStringList{"--store", storeFile()});
        ASSERT_TRUE(service.isListening());
        // Each turn starts a new service, so the kiosk has to be pointed at the new address before
        // it checks.
        configure(service.url());
        checkAndWait(now);
        EXPECT_TRUE(QFile::exists(dayFile("2017_3_8.log")));
    }
    // A row left by a refused attempt would be counted twice once the same file is accepted below.
    EXPECT_EQ(queryValue(storeFile(), "select count(*) from log_feed"), "0");

    ServiceProcess service({"--token", kToken, "--store", storeFile()});
    ASSERT_TRUE(service.isListening());
    configure(service.url());
    checkAndWait(now);
    EXPECT_FALSE(QFile::exists(dayFile("2017_3_8.log")));
    EXPECT_EQ(queryValue(storeFile(), "select count(*) from log_feed"), "2");
}

TEST_F(LogManagerTest, TheUploadIsPrettyPrintedJson)
{
    RecordingServer server([](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    configure(server.url());
    writeDay("2017_3_8.log", 2);
    checkAndWait(localTime(2017, 3, 9, 9, 0, 0, 0));

    ASSERT_EQ(server.requestCount(), 1);
    const auto seen = server.requests().first();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.headers.at("Content-Type"), "application/json");
    // The body is looked at both parsed and as raw bytes, because parsing would hide the layout.
    const QByteArray body = QByteArray::fromStdString(seen.body);
    const QJsonArray array = QJsonDocument::fromJson(body).array();
    ASSERT_EQ(array.size(), 2);
    EXPECT_EQ(array[1].toObject().value("EntityID").toInteger(), 101);
    EXPECT_EQ(array[1].toObject().value("ActionType").toInteger(), 1);
    EXPECT_EQ(array[1].toObject().value("CreatedOn").toString(), "2017-03-01 12:00:00.000+0000");
    // One member per line.
    EXPECT_TRUE(body.contains("\n        \"EntityID\": 100"));
    EXPECT_FALSE(QFile::exists(dayFile("2017_3_8.log")));
}

TEST_F(LogManagerTest, AnUnreadableDayFileIsMovedAsideNeverOverwrittenOrSent)
{
    RecordingServer server([](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    configure(server.url());
    const QByteArray garbage = "this was a list once \x01\x02";
    struct Case {
        const char* name;
        QByteArray content;
    };
    // Each case fails at a deeper level: the first does not parse, the second parses but is no
    // list, and the third is a list whose entries are not records.
    const Case cases[] = {
        {"not a property list", garbage},
        {"a dictionary, not a list", PropertyList::toXml(QVariantMap{{"EntityID", 1}})},
        {"a list of numbers", PropertyList::toXml(QVariantList{1, 2})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a fresh folder, the .unreadable file of the turn before would still hold that
        // name, and this turn's file would be moved to a numbered one.
        QDir(documentsPath()).removeRecursively();
        QDir().mkpath(documentsPath());
        const QString today = dayFile("2017_3_9.log");
        {
            // The inner block closes the file, so its content is on disk before addItem reads it.
            QFile file(today);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        LogCapture log;
        // The bad file has to be moved away first and a new one begun, which is why a single
        // record is expected below.
        LogManager(fixedClock(localTime(2017, 3, 9, 10, 0, 0, 0))).addItem(5, 4);

        QFile aside(today + ".unreadable");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), c.content);
        EXPECT_TRUE(log.contains(QStringLiteral("moved aside as 2017_3_9.log.unreadable")));
        const auto records = LogManager::readRecords(today);
        ASSERT_TRUE(records);
        ASSERT_EQ(records->size(), 1);
        EXPECT_EQ(records->at(0).toMap().value("EntityID").toLongLong(), 5);

        // The next day the readable file is sent; the moved one stays untouched.
        checkAndWait(localTime(2017, 3, 10, 10, 0, 0, 0));
        EXPECT_FALSE(QFile::exists(today));
        EXPECT_TRUE(QFile::exists(today + ".unreadable"));
    }
    // One upload for each of the three cases, carrying the new day file and not the one moved
    // aside.
    EXPECT_EQ(server.requestCount(), 3);

    // A past day file that is unreadable is moved aside too, and not sent.
    {
        QFile file(dayFile("2017_3_1.log"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    {
        // Takes the first name for a moved file, so the next one has to become .unreadable.2
        // instead of replacing it.
        QFile file(dayFile("2017_3_1.log.unreadable"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("moved before");
    }
    checkAndWait(localTime(2017, 3, 10, 10, 0, 0, 0));
    EXPECT_EQ(server.requestCount(), 3);
    EXPECT_FALSE(QFile::exists(dayFile("2017_3_1.log")));
    QFile second(dayFile("2017_3_1.log.unreadable.2"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), garbage);
}

TEST_F(LogManagerTest, ADayIsNotSentAgainWhileItsUploadIsUnderWay)
{
    // Declared before the server so that it outlives the handler waiting on it.
    Gate gate;
    RecordingServer server([&](const httplib::Request&, httplib::Response& res) {
        gate.wait();
        res.status = 200;
    });
    configure(server.url());
    writeDay("2017_3_8.log", 1);
    const QDateTime now = localTime(2017, 3, 9, 9, 0, 0, 0);
    // Called directly, since checkAndWait would wait for a transfer that the gate is holding back.
    LogManager(fixedClock(now), Configuration::load()).checkFiles();
    // Only once the request has arrived is the upload known to be under way when the second check
    // runs.
    ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));
    // Another instance, so the knowledge that this day is being sent cannot be held in a single
    // LogManager.
    LogManager(fixedClock(now), Configuration::load()).checkFiles();
    // Must come before the wait, as the first upload gets no answer until the gate opens.
    gate.open();
    ASSERT_TRUE(waitFor([] { return HttpClient::shared().pendingTransfers() == 0; }));
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_FALSE(QFile::exists(dayFile("2017_3_8.log")));
}

}  // namespace
}  // namespace kivo::test
