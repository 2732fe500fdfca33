/*
 * Gives tests their surroundings: catalogues good and broken, limits on file size and disk space,
 * compiled string tables, a scratch folder for documents and bundle, and a record of logged
 * messages. The catalogue writers all end in runSql, and the refused catalogues are mostly
 * acceptable ones with one thing spoiled afterwards. Much of the state touched here belongs to the
 * whole process (paths, shared objects, resource limits, the Qt message handler), so each change
 * is paired with a step that puts it back, in a destructor or in TearDown.
 */
#include "tests/support/TestSupport.h"

#include "platform/core/Bundle.h"
#include "platform/core/Configuration.h"
#include "platform/core/Documents.h"
#include "platform/core/UserDefaults.h"
#include "store/CatalogueSchema.h"
#include "store/DatabaseHelper.h"
#include "store/DeviceManager.h"
#include "util/SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcess>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

namespace kivo::test {

// Runs all statements of `sql` in order and stops at the first that fails. The assertions leave
// only this function, so a caller carries on after a failure unless it checks for one.
void runSql(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // The search index's check reads the catalogue on a connection of its
    // own; a write waits for it, as the kiosk's own writes do.
    sqlite3_busy_timeout(db, 10000);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // The error text is copied before SQLite's own is freed, and the result is asserted only after
    // the close, so a failing statement does not leave the connection open.
    const QString message = error != nullptr ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

void writeCatalogue(const QString& path, const QString& rows)
{
    // The schema needs a file without tables, so an earlier catalogue at this path goes first.
    QFile::remove(path);
    runSql(path, QString::fromUtf8(catalogueSchemaSql()) + rows);
}

// Gives the first column of the first row as text. A file that cannot be opened, a faulty
// statement, no row and NULL all give an empty string, so a test cannot tell them apart by the
// result. Opening read-only also keeps a missing file from being created.
QString queryValue(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    QString result;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    // SQLite hands out a connection even when most opens fail, so the close stands outside the
    // check; on a null handle it does nothing.
    sqlite3_close(db);
    return result;
}

// Pages count from 1 and both ends are included. Page 1 carries the database header, so a range
// starting later leaves a file that still looks like a database.
void overwritePages(const QString& path, int first, int last)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    const QByteArray header = file.read(100);
    ASSERT_EQ(header.size(), 100);
    // The header holds the page size big-endian in bytes 16 and 17: 0x10 0x00 is 4096. The value 1
    // stands for 65536, which does not fit in two bytes.
    int pageSize = (static_cast<unsigned char>(header[16]) << 8) | static_cast<unsigned char>(header[17]);
    if (pageSize == 1) {
        pageSize = 65536;
    }
    // Without this check the writes could lengthen a short file instead of damaging existing
    // pages.
    ASSERT_GE(file.size(), qint64(last) * pageSize) << "the file has fewer pages";
    const QByteArray junk(pageSize, '\xA5');
    for (int page = first; page <= last; ++page) {
        // With pages of 4096 bytes, page 40 starts at 39 * 4096 = 159744.
        ASSERT_TRUE(file.seek(qint64(page - 1) * pageSize));
        ASSERT_EQ(file.write(junk), junk.size());
    }
}

void writeAcceptableCatalogue(const QString& path, const QString& name, double lastUpdate, int fragrances)
{
    QString rows = QStringLiteral("INSERT INTO data_update VALUES (1, %1);"
                                  "INSERT INTO client_profile VALUES (1, '%2', '2017-03-09');")
                       .arg(lastUpdate, 0, 'f', 3)
                       .arg(name);
    // The recursive query counts from 1 up to `fragrances`, and its first row comes without a
    // test, so at least one fragrance is written. Each row carries 300 characters of filler to
    // give the file bulk: 1500 rows hold 450000 bytes of it, more than 80 pages of 4096 bytes
    // (327680).
    rows += QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO fragrance (id, name, brand_name, salesbites) "
                           "SELECT i, 'Fragrance ' || i, 'Brand', printf('%.300c', 'x') FROM n;")
                .arg(fragrances);
    writeCatalogue(path, rows);
}

// Each entry has a label, a function that builds the file at a given path, and the message
// expected when that file is refused. A change to the wording of those messages has to be made
// here too.
QList<RefusedCatalogue> refusedCatalogues()
{
    return {
        {"an HTML error page",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("<html><body><h1>500 Internal Server Error</h1></body></html>\n");
         },
         "can't open database: file is not a database"},
        {"a file of zero bytes",
         [](const QString& path) {
             // SQLite takes an empty file for a database without tables, so the refusal names a
             // missing table and not a bad file format.
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         "new database doesn't have the correct table: data_update"},
        {"pages 40 to 80 overwritten, header intact",
         [](const QString& path) {
             writeAcceptableCatalogue(path, QStringLiteral("damaged"), 2000, 1500);
             overwritePages(path, 40, 80);
         },
         "new database failed the integrity check"},
        {"cut off at half its length",
         [](const QString& path) {
             writeAcceptableCatalogue(path, QStringLiteral("truncated"), 2000, 1500);
             QFile file(path);
             ASSERT_TRUE(file.resize(file.size() / 2));
         },
         "new database failed the integrity check"},
        {"without the data_update table",
         [](const QString& path) { runSql(path, QStringLiteral("CREATE TABLE fragrance (id INTEGER);")); },
         "new database doesn't have the correct table: data_update"},
        {"without the style table",
         [](const QString& path) {
             writeAcceptableCatalogue(path, QStringLiteral("no style"), 2000);
             runSql(path, QStringLiteral("DROP TABLE style;"));
         },
         "new database doesn't have the correct table: style"},
        {"an empty data_update table",
         [](const QString& path) {
             writeAcceptableCatalogue(path, QStringLiteral("no date"), 2000);
             runSql(path, QStringLiteral("DELETE FROM data_update;"));
         },
         "new database has no update date"},
        {"a data_update row without a date",
         [](const QString& path) {
             writeAcceptableCatalogue(path, QStringLiteral("null date"), 2000);
             runSql(path, QStringLiteral("UPDATE data_update SET last_update = NULL;"));
         },
         "new database has no update date"},
        {"no fragrance",
         [](const QString& path) {
             writeAcceptableCatalogue(path, QStringLiteral("empty"), 2000);
             runSql(path, QStringLiteral("DELETE FROM fragrance;"));
         },
         "new database has no fragrances"},
    };
}

// Lowers only the soft limit. The hard limit stays as it was, so the destructor can raise the soft
// one again without privileges. The limit holds for the whole process, for every file it writes
// while this object lives.
FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    rlimit current{};
    getrlimit(RLIMIT_FSIZE, &current);
    previous_[0] = static_cast<qint64>(current.rlim_cur);
    previous_[1] = static_cast<qint64>(current.rlim_max);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, which the
    // code under test can then handle; it is set before the limit takes effect.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = current;
    limited.rlim_cur = static_cast<rlim_t>(bytes);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit restored{};
    restored.rlim_cur = static_cast<rlim_t>(previous_[0]);
    restored.rlim_max = static_cast<rlim_t>(previous_[1]);
    // The limit is lifted before the signal handler returns, so no write meets the low limit with
    // the old handler in place.
    setrlimit(RLIMIT_FSIZE, &restored);
    std::signal(SIGXFSZ, previousHandler_);
}

// Mounting usually needs privileges, so a failure is no test failure here: the object stays
// unmounted and why_ keeps the reason.
SmallFolder::SmallFolder(const QString& path, qint64 bytes) : path_(path)
{
    QDir().mkpath(path);
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    if (::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0) {
        mounted_ = true;
    } else {
        why_ = QStringLiteral("a small file system cannot be mounted here (%1)").arg(systemErrorText(errno));
    }
}

SmallFolder::~SmallFolder()
{
    // MNT_DETACH takes the file system out of the tree at once, even if a file on it is still
    // open.
    if (mounted_) {
        ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }
}

void SmallFolder::fill(qint64 roomLeft)
{
    // tmpfs counts whole pages; a filler of the free space less the room asked for.
    struct statvfs info {};
    ASSERT_EQ(::statvfs(QFile::encodeName(path_).constData(), &info), 0);
    const qint64 free = qint64(info.f_bavail) * qint64(info.f_frsize);
    QFile filler(QDir(path_).filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Append));
    // When more room is asked for than is free, the size is 0 and nothing is written.
    const qint64 size = std::max<qint64>(0, free - roomLeft);
    const QByteArray block(4096, 'f');
    // Only whole blocks are written, so the room left is never cut below the request. With 1048576
    // bytes free and 10000 to leave, 253 blocks fit into 1038576 and 12288 bytes remain.
    for (qint64 written = 0; written + block.size() <= size;) {
        const qint64 n = filler.write(block);
        // QFile buffers writes, so only the flush shows that the file system is full.
        if (n <= 0 || !filler.flush()) {
            break;
        }
        written += n;
    }
    filler.close();
}

void writeStringTable(const QString& tsPath, const QString& qmPath, const QList<std::pair<QString, QString>>& entries)
{
    QString ts = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\">\n"
                                "<context><name>Localizable</name>\n");
    for (const auto& [key, text] : entries) {
        // Both texts go into one arg call, so a "%2" inside a key is not taken for a placeholder.
        // Escaping keeps "&" and "<" from breaking the XML.
        ts += QStringLiteral("<message><source>%1</source><translation>%2</translation></message>\n")
                  .arg(key.toHtmlEscaped(), text.toHtmlEscaped());
    }
    ts += QStringLiteral("</context></TS>\n");
    QDir().mkpath(QFileInfo(tsPath).absolutePath());
    QFile file(tsPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << tsPath.toStdString();
    file.write(ts.toUtf8());
    // The file must be closed before lrelease, a separate process, reads it, or buffered text
    // could be missing.
    file.close();
    QDir().mkpath(QFileInfo(qmPath).absolutePath());
    ASSERT_EQ(QProcess::execute(QStringLiteral(KIVO_LRELEASE),
                                {QStringLiteral("-silent"), tsPath, QStringLiteral("-qm"), qmPath}),
              0);
}

// A folder already named in the environment is kept, so a caller can supply its own.
void keepHostConfigurationOut()
{
    if (!qEnvironmentVariableIsEmpty("KIVO_CONFIG_DIR")) {
        return;
    }
    // Lives as long as the process: the folder stays empty and is removed at exit.
    static QTemporaryDir emptyFolder;
    qputenv("KIVO_CONFIG_DIR", emptyFolder.path().toUtf8());
}

// The shared objects outlive a single test, so whatever an earlier one left in them is reset while
// the paths move to this test's folders. If the scratch folder could not be made, the fatal
// assertion keeps the test body from running.
void ScratchEnvironment::SetUp()
{
    ASSERT_TRUE(scratch_.isValid());
    QDir(scratch_.path()).mkpath(QStringLiteral("documents"));
    QDir(scratch_.path()).mkpath(QStringLiteral("bundle"));
    DatabaseHelper::sharedInstance().closeDatabase();
    Documents::setPath(documentsPath());
    Bundle::setResourcePath(bundlePath());
    UserDefaults::standard().reload();
    Configuration::resetShared();
    DatabaseHelper::sharedInstance().setInstallPass({});
}

// A fixture that overrides this calls it last, as ScreenTest does, after its own objects are gone.
// The database is closed while the scratch folder still exists.
void ScratchEnvironment::TearDown()
{
    DatabaseHelper::useFixedCatalogue({});
    DatabaseHelper::sharedInstance().closeDatabase();
    DatabaseHelper::sharedInstance().setInstallPass({});
    Documents::setPath({});
    Bundle::setResourcePath({});
    Configuration::resetShared();
}

QString ScratchEnvironment::documentsPath() const { return scratch_.filePath(QStringLiteral("documents")); }
QString ScratchEnvironment::bundlePath() const { return scratch_.filePath(QStringLiteral("bundle")); }
QString ScratchEnvironment::documentsFile(const QString& name) const { return QDir(documentsPath()).filePath(name); }
QString ScratchEnvironment::bundleFile(const QString& name) const { return QDir(bundlePath()).filePath(name); }

void ScratchEnvironment::writeBundleCatalogue(const QString& rows)
{
    writeCatalogue(bundleFile(QStringLiteral("perfume_database.sqlite")), rows);
}

namespace {
// Shared by all LogCapture objects and guarded by gLogMutex, since messages may arrive from
// several threads.
QMutex gLogMutex;
QStringList gMessages;
QtMessageHandler gPrevious = nullptr;
int gCaptures = 0;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&gLogMutex);
        gMessages.append(message);
    }
    // Captured messages stay off the output unless KIVO_TEST_LOG is set. The lock is already
    // released, so a slow previous handler does not hold up other threads that log.
    if (qEnvironmentVariableIsSet("KIVO_TEST_LOG") && gPrevious != nullptr) {
        gPrevious(type, context, message);
    }
}
}  // namespace

LogCapture::LogCapture()
{
    QMutexLocker lock(&gLogMutex);
    // Captures may nest. Only the outermost clears the list and installs the handler, so an inner
    // one also sees messages logged before it began.
    if (gCaptures++ == 0) {
        gMessages.clear();
        gPrevious = qInstallMessageHandler(capture);
        // The kiosk's debug lines are off by default; a test sees them all.
        QLoggingCategory::setFilterRules(QStringLiteral("kivo.*.debug=true"));
    }
}

LogCapture::~LogCapture()
{
    QMutexLocker lock(&gLogMutex);
    // With two captures alive, ending one takes the count from 2 to 1 and the handler stays; the
    // last one restores it.
    if (--gCaptures == 0) {
        qInstallMessageHandler(gPrevious);
        QLoggingCategory::setFilterRules(QString());
    }
}

QStringList LogCapture::messages() const
{
    // The list is copied under the lock, so a caller such as contains can walk it while other
    // threads go on logging.
    QMutexLocker lock(&gLogMutex);
    return gMessages;
}

bool LogCapture::contains(const QString& text) const
{
    const QStringList all = messages();
    for (const QString& message : all) {
        if (message.contains(text)) {
            return true;
        }
    }
    return false;
}

}  // namespace kivo::test
