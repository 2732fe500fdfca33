#include "sync/KioskFiles.h"

#include "platform/core/AnalyticsTracker.h"
#include "platform/core/Configuration.h"
#include "platform/core/MatomoAnalyticsTracker.h"
#include "platform/core/SmtpSender.h"
#include "platform/core/UserDefaults.h"
#include "store/DatabaseHelper.h"
#include "sync/CatalogueUpdate.h"
#include "sync/DeltaDownload.h"
#include "sync/LastContact.h"
#include "sync/LogManager.h"

#include <QDate>
#include <QFileInfo>

namespace kivo {

namespace {

// A file and every file whose name starts with its name: its temporary file
// while it is written atomically, a journal, a copy being installed, the
// ".sent" and ".held" files of a queue, a copy moved aside as unreadable.
KioskFiles::Entry startingWith(const char* what, const QString& name)
{
    return {what, name, [name](const QString& fileName, const QVariantMap&) { return fileName.startsWith(name); }};
}

// A file the configuration names by a bare name, which puts it in the
// documents folder: the PDF the printer writes, the speech output file.
bool namedByConfiguration(const QString& fileName, const QVariantMap& configuration)
{
    for (const QString& key : {Configuration::kPrinter, Configuration::kSpeechOutput}) {
        const QString name = configuration.value(key).toString().trimmed();
        if (!name.isEmpty() && fileName == name) {
            return true;
        }
    }
    return false;
}

}  // namespace

const QList<KioskFiles::Entry>& KioskFiles::all()
{
    static const QList<Entry> entries{
        startingWith("the catalogue", QFileInfo(DatabaseHelper::databasePath()).fileName()),
        startingWith("the downloaded catalogue", CatalogueUpdate::kDownloadFileName),
        startingWith("the downloaded catalogue delta", DeltaDownload::kDeltaFileName),
        startingWith("the catalogue patched by a delta", DeltaDownload::kPatchedFileName),
        startingWith("the last configuration read", QFileInfo(Configuration::lastGoodPath()).fileName()),
        startingWith("the last answers of the service and image server", QFileInfo(LastContact::filePath()).fileName()),
        startingWith("the settings and tokens", UserDefaults::kFileName),
        startingWith("the mail password", QFileInfo(SmtpSettings::passwordFilePath()).fileName()),
        startingWith("the analytics file", JsonLinesAnalyticsTracker::defaultFileName()),
        startingWith("the analytics queue", MatomoAnalyticsTracker::defaultQueueFileName()),
        {"a day file", LogManager::logFilenameFor(QDate(2017, 3, 9)),
         [](const QString& fileName, const QVariantMap&) { return LogManager::isDayFileName(fileName); }},
        {"the printer's PDF or the speech file the configuration names", QString(), &namedByConfiguration},
    };
    return entries;
}

bool KioskFiles::isOwned(const QString& fileName, const QVariantMap& configuration)
{
    const QList<Entry>& entries = all();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& entry) { return entry.matches(fileName, configuration); });
}

}  // namespace kivo
