#include "tests/support/TestSupport.h"

#include "platform/core/Bundle.h"
#include "platform/core/Configuration.h"
#include "platform/core/Documents.h"
#include "platform/core/UserDefaults.h"
#include "store/CatalogueSchema.h"
#include "store/DatabaseHelper.h"
#include "store/DeviceManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcess>

#include <sqlite3.h>

namespace kivo::test {

void runSql(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = error != nullptr ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

void writeCatalogue(const QString& path, const QString& rows)
{
    QFile::remove(path);
    runSql(path, QString::fromUtf8(catalogueSchemaSql()) + rows);
}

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
    sqlite3_close(db);
    return result;
}

void writeStringTable(const QString& tsPath, const QString& qmPath, const QList<std::pair<QString, QString>>& entries)
{
    QString ts = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\">\n"
                                "<context><name>Localizable</name>\n");
    for (const auto& [key, text] : entries) {
        ts += QStringLiteral("<message><source>%1</source><translation>%2</translation></message>\n")
                  .arg(key.toHtmlEscaped(), text.toHtmlEscaped());
    }
    ts += QStringLiteral("</context></TS>\n");
    QDir().mkpath(QFileInfo(tsPath).absolutePath());
    QFile file(tsPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << tsPath.toStdString();
    file.write(ts.toUtf8());
    file.close();
    QDir().mkpath(QFileInfo(qmPath).absolutePath());
    ASSERT_EQ(QProcess::execute(QStringLiteral(KIVO_LRELEASE),
                                {QStringLiteral("-silent"), tsPath, QStringLiteral("-qm"), qmPath}),
              0);
}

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
    DeviceManager::setMissingImagePass({});
}

void ScratchEnvironment::TearDown()
{
    DatabaseHelper::useFixedCatalogue({});
    DatabaseHelper::sharedInstance().closeDatabase();
    DeviceManager::setMissingImagePass({});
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
    if (qEnvironmentVariableIsSet("KIVO_TEST_LOG") && gPrevious != nullptr) {
        gPrevious(type, context, message);
    }
}
}  // namespace

LogCapture::LogCapture()
{
    QMutexLocker lock(&gLogMutex);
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
    if (--gCaptures == 0) {
        qInstallMessageHandler(gPrevious);
        QLoggingCategory::setFilterRules(QString());
    }
}

QStringList LogCapture::messages() const
{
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
