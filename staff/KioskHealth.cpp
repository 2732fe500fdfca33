/*
 * Builds a health report in two steps: one collects figures from the catalogue, the picture files
 * and the activity log, the other combines them with the configuration and the recorded last
 * contact with each peer into JSON. Along the way, findings that make the kiosk unhealthy are
 * appended to one shared problems array, and the verdict is simply whether that array stayed
 * empty. The command-line entry chains both steps and turns the verdict into an exit code.
 */
#include "staff/KioskHealth.h"

#include "platform/core/Bundle.h"
#include "platform/core/Configuration.h"
#include "platform/core/HttpClient.h"
#include "platform/core/LanguageUtil.h"
#include "store/DataUpdateManager.h"
#include "store/DatabaseHelper.h"
#include "store/DeviceManager.h"
#include "store/FragranceManager.h"
#include "sync/ImageManager.h"
#include "sync/LastContact.h"
#include "sync/LogManager.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace kivo {

namespace {

QString overlayName(Configuration::Overlay overlay)
{
    switch (overlay) {
    case Configuration::Overlay::None: return QStringLiteral("none");
    case Configuration::Overlay::Read: return QStringLiteral("read");
    case Configuration::Overlay::LastGood: return QStringLiteral("last good copy");
    case Configuration::Overlay::Unusable: return QStringLiteral("unreadable");
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // when a new enumerator is not handled.
    return {};
}

// A peer's last answer, and a problem when it is configured and did not serve.
QJsonValue peerStatus(LastContact::Peer peer, bool configured, const QString& name, QJsonArray& problems)
{
    // Both early returns give a plain string and add no problem, so a peer that is not set up or
    // not yet tried does not make the kiosk unhealthy. Readers of the JSON must accept a string or
    // an object here.
    if (!configured) {
        return QJsonValue(QStringLiteral("not configured"));
    }
    const auto last = LastContact::last(peer);
    if (!last) {
        return QJsonValue(QStringLiteral("not tried yet"));
    }
    // The object carries "status" after an answer and "error" otherwise, never both. An answer of
    // 503 that ok() rejects has answered true, ok false and status 503, and adds "answered HTTP
    // 503 at the last try" to the problems.
    QJsonObject object{{"answered", last->answered}, {"ok", last->ok()}, {"at", last->at.toString(Qt::ISODate)}};
    if (last->answered) {
        object.insert("status", last->status);
    } else {
        object.insert("error", last->error);
    }
    if (!last->ok()) {
        problems.append(last->answered ? QStringLiteral("%1 answered HTTP %2 at the last try").arg(name).arg(last->status)
                                       : QStringLiteral("%1 did not answer at the last try").arg(name));
    }
    return object;
}

}  // namespace

KioskHealth::Figures KioskHealth::gather(Catalogue catalogue, const QVariantMap& configuration)
{
    Figures figures;
    figures.version = Bundle::versionString();
    figures.catalogueInstalled = QFileInfo::exists(DatabaseHelper::databasePath()) && DeviceManager::isV3UpdateComplete();
    // With OnlyIfInstalled and no finished catalogue this block is skipped, so the date, stock and
    // picture figures keep their initial values.
    if (figures.catalogueInstalled || catalogue == Catalogue::Open) {
        DataUpdateManager dataUpdateManager;
        if (const Date updated = dataUpdateManager.lastUpdateDate()) {
            figures.catalogueDate = updated->toUTC().toString(Qt::ISODate);
        }
        const QList<FragrancePtr> fragrances = FragranceManager().allFragrancesForLanguage(LanguageUtil::userLanguage());
        figures.stockedFragrances = static_cast<int>(fragrances.size());
        // A store only looked at for its files: its client never transfers.
        HttpClient unused;
        const auto images = ImageManager::create(unused, configuration);
        for (const FragrancePtr& fragrance : fragrances) {
            if (!fragrance) {
                continue;
            }
            // Counts pictures, not fragrances: one with both names set and neither file available
            // adds 2, while an empty name adds nothing.
            figures.missingPictures +=
                !fragrance->mediumImage.isEmpty() && !images->fragranceMediumImageAvailable(*fragrance) ? 1 : 0;
            figures.missingPictures +=
                !fragrance->largeImage.isEmpty() && !images->fragranceLargeImageAvailable(*fragrance) ? 1 : 0;
        }
        // Asked again because the queries above may have created the database file when the caller
        // chose Open; this time the file's existence alone decides.
        figures.catalogueInstalled = QFileInfo::exists(DatabaseHelper::databasePath());
    }
    figures.waitingDayFiles = static_cast<int>(LogManager().finishedDayFiles().size());
    figures.lastUpload = LogManager::lastUpload();
    return figures;
}

QJsonObject KioskHealth::status(const Figures& figures)
{
    QJsonArray problems;
    // A fresh reading, so the overlay and peer settings reported are those of this moment, not
    // those passed to gather().
    const Configuration::Reading configuration = Configuration::read();
    QJsonObject object{{"version", figures.version}};
    if (figures.catalogueInstalled) {
        // An unknown date becomes JSON null instead of an empty string, and the key stays present.
        object.insert("catalogue", QJsonObject{{"date", figures.catalogueDate.isEmpty() ? QJsonValue() : QJsonValue(figures.catalogueDate)},
                                               {"stocked_fragrances", figures.stockedFragrances}});
    } else {
        object.insert("catalogue", QJsonValue());
        problems.append(QStringLiteral("no catalogue is installed"));
    }
    object.insert("catalogue_service",
                  peerStatus(LastContact::Peer::CatalogueService,
                             !configuration.values.value(Configuration::kServiceUrl).toString().isEmpty(),
                             QStringLiteral("the catalogue service"), problems));
    object.insert("image_server",
                  peerStatus(LastContact::Peer::ImageServer,
                             !configuration.values.value(Configuration::kImageLocation).toString().isEmpty(),
                             QStringLiteral("the image server"), problems));
    // Missing pictures, waiting day files and the last upload's result are reported for
    // information; none of them adds a problem.
    object.insert("missing_pictures", figures.missingPictures);
    object.insert("waiting_day_files", figures.waitingDayFiles);
    if (figures.lastUpload.isEmpty()) {
        object.insert("last_upload", QJsonValue());
    } else {
        object.insert("last_upload",
                      QJsonObject{{"file", figures.lastUpload.value("file").toString()},
                                  {"at", figures.lastUpload.value("at").toDateTime().toUTC().toString(Qt::ISODate)},
                                  {"result", figures.lastUpload.value("result").toString()}});
    }
    // This "problems" is a count of configuration findings, unlike the top-level array of texts,
    // and a count above zero does not by itself make the kiosk unhealthy.
    object.insert("configuration", QJsonObject{{"overlay", overlayName(configuration.overlay)},
                                               {"problems", static_cast<int>(configuration.findings.size())}});
    if (configuration.overlay == Configuration::Overlay::Unusable) {
        problems.append(QStringLiteral("the configuration cannot be read: the kiosk is out of order"));
    } else if (configuration.overlay == Configuration::Overlay::LastGood) {
        problems.append(QStringLiteral("the configuration cannot be read: the kiosk runs on its last good copy"));
    }
    // Must follow the last append, since both inserts take the array as it is now. Running on the
    // last good copy with all else in order gives healthy false and one problem.
    object.insert("healthy", problems.isEmpty());
    object.insert("problems", problems);
    return object;
}

// Prints the report as a single line and returns 0 when healthy, 1 otherwise. OnlyIfInstalled
// keeps a status query from opening a catalogue that is not yet in place.
int KioskHealth::runStatus(std::FILE* out)
{
    const QJsonObject object = status(gather(Catalogue::OnlyIfInstalled, Configuration::read().values));
    std::fprintf(out, "%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    return object.value("healthy").toBool() ? 0 : 1;
}

}  // namespace kivo
