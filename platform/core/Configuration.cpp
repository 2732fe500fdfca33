/*
 * Builds the kiosk's settings by laying the retailer's overlay property list over the bundled
 * defaults, collecting each problem as a finding instead of stopping. read() does the merge and
 * falls back to a saved copy when the overlay is unreadable; keepLastGood() writes that copy from
 * the raw bytes of an overlay that was read. sharedReading() caches one result for the process
 * until resetShared() drops it. Settings meant for the log go through maskedForLog(), which hides
 * secrets.
 */
#include "platform/core/Configuration.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Bundle.h"
#include "platform/core/Documents.h"
#include "platform/core/Logging.h"
#include "platform/core/PropertyList.h"
#include "util/InstallLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>

#include <optional>

namespace kivo {

const QString Configuration::kAnalyticsKey = QStringLiteral("analytics_key");
const QString Configuration::kHomePageTimeout = QStringLiteral("home_page_timeout");
const QString Configuration::kAccessibleTimeoutFactor = QStringLiteral("accessible_timeout_factor");
const QString Configuration::kSpeechOutput = QStringLiteral("speech_output");
const QString Configuration::kReachMode = QStringLiteral("reach_mode");
const QString Configuration::kLargeText = QStringLiteral("large_text");
const QString Configuration::kRetailer = QStringLiteral("retailer");
const QString Configuration::kLanguages = QStringLiteral("languages");
const QString Configuration::kConsolidatedBrandSearchOn = QStringLiteral("consolidated_brand_search_on");
const QString Configuration::kExploreItems = QStringLiteral("explore_items");
const QString Configuration::kImageLocation = QStringLiteral("image_location");
const QString Configuration::kShareBrandImage = QStringLiteral("share_brand_image");
const QString Configuration::kEmailLink = QStringLiteral("email_link");
const QString Configuration::kServiceUrl = QStringLiteral("service_url");
const QString Configuration::kAnalyticsUrl = QStringLiteral("analytics_url");
const QString Configuration::kAnalyticsSiteId = QStringLiteral("analytics_site_id");
const QString Configuration::kAnalyticsDimensions = QStringLiteral("analytics_dimensions");
const QString Configuration::kAnalyticsQueueLimit = QStringLiteral("analytics_queue_limit");
const QString Configuration::kSmtpUrl = QStringLiteral("smtp_url");
const QString Configuration::kSmtpFrom = QStringLiteral("smtp_from");
const QString Configuration::kPrinter = QStringLiteral("printer");
const QString Configuration::kProductUrl = QStringLiteral("product_url");
const QString Configuration::kCatalogueDownloadLimit = QStringLiteral("catalogue_download_limit");
const QString Configuration::kCaFile = QStringLiteral("ca_file");
const QString Configuration::kKioskName = QStringLiteral("kiosk_name");

namespace {

QMutex gMutex;
// Empty until the first sharedReading() and again after resetShared().
std::optional<Configuration::Reading> gShared;

// One file's dictionary with the lines of its parts.
struct FileReading {
    QVariantMap values;
    // Found separately from the values, so that findings can name the line of a bad entry.
    PlistLines lines;
    // The file's exact bytes, from which keepLastGood() later writes its copy.
    QByteArray data;
};

// An empty string in the overlay deletes the bundle's entry for that key. Other "empty" values,
// such as 0 or false, are ordinary settings.
bool isRemoval(const QVariant& value)
{
    return value.typeId() == QMetaType::QString && value.toString().isEmpty();
}

// The dictionary in `path`; none, with a finding, when it cannot be read as one.
std::optional<FileReading> readDictionary(const QString& path, QList<ConfigurationFinding>& findings)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        findings.append({path, 0, {}, QStringLiteral("cannot be read: %1").arg(file.errorString())});
        return std::nullopt;
    }
    FileReading reading;
    reading.data = file.readAll();
    // Located before parsing and independently of its result, because the error text and line are
    // needed when the parse fails.
    reading.lines = PlistLines::locate(reading.data);
    const auto value = PropertyList::fromData(reading.data);
    if (!value || value->typeId() != QMetaType::QVariantMap) {
        QString why = reading.lines.errorText();
        if (why.isEmpty()) {
            // A value that parsed but is, say, an array gets the first reason; no value at all
            // gets the second.
            why = value ? QStringLiteral("its top level is not a dictionary") : QStringLiteral("it does not parse");
        }
        findings.append({path, std::max(1, reading.lines.errorLine()), {},
                         QStringLiteral("not a readable property-list dictionary: %1").arg(why)});
        return std::nullopt;
    }
    reading.values = value->toMap();
    return reading;
}

// The values of one file that the kiosk can use; the others are reported and
// left out. Removals (empty strings) are left out too: the caller applies them.
QVariantMap usableValues(const FileReading& reading, const QString& path, QList<ConfigurationFinding>& findings)
{
    QVariantMap values = reading.values;
    for (auto it = values.begin(); it != values.end();) {
        // Removals go before the schema check, so that an empty string is not judged as a bad
        // value. erase() returns the next entry, which is why the loop header does not advance.
        it = isRemoval(it.value()) ? values.erase(it) : std::next(it);
    }
    QSet<QString> unusable;
    findings += ConfigurationSchema::check(values, reading.lines, path, Bundle::localizations(), unusable);
    // A finding alone does not drop a value; only the keys that the check put into this set are
    // removed.
    for (const QString& key : unusable) {
        values.remove(key);
    }
    return values;
}

}  // namespace

QString Configuration::overlayPath()
{
    return QDir(InstallLayout::configurationDirectory()).filePath(QStringLiteral("perfume-config.plist"));
}

QString Configuration::lastGoodPath()
{
    return Documents::filePath(QStringLiteral("last-good-config.plist"));
}

// The order matters: bundle values first, then the overlay's removals, then its usable values, and
// the check for required keys last, on the merged result.
Configuration::Reading Configuration::read()
{
    Reading reading;
    const QString bundle = Bundle::pathForResource(QStringLiteral("perfume-config"), QStringLiteral("plist"));
    if (bundle.isEmpty()) {
        // Not fatal: the values stay empty and an overlay can still supply them.
        reading.findings.append({QDir(Bundle::resourcePath()).filePath(QStringLiteral("perfume-config.plist")), 0, {},
                                 QStringLiteral("missing: the shop defaults are absent")});
    } else if (const auto file = readDictionary(bundle, reading.findings)) {
        reading.values = usableValues(*file, bundle, reading.findings);
    }

    // The retailer's overlay wins key by key; what it lacks comes from the
    // bundle. An overlay that cannot be read never leaves a shop on the
    // bundle's values alone: its last good copy serves, or nothing does.
    const QString overlay = overlayPath();
    if (!QFileInfo::exists(overlay)) {
        // Without an overlay, required keys that are missing are reported against the path where
        // the overlay would be.
        reading.findings += ConfigurationSchema::checkRequired(reading.values, overlay);
        return reading;
    }
    std::optional<FileReading> file = readDictionary(overlay, reading.findings);
    reading.overlay = Overlay::Read;
    reading.overlayFile = overlay;
    if (file) {
        reading.overlayData = file->data;
    } else {
        const QString copy = lastGoodPath();
        // Kept apart and dropped: problems with reading the copy are not listed, since the finding
        // on the overlay below already tells the outcome.
        QList<ConfigurationFinding> copyFindings;
        file = QFileInfo::exists(copy) ? readDictionary(copy, copyFindings) : std::nullopt;
        // LastGood means the values come from the saved copy; Unusable means neither file could be
        // read.
        reading.overlay = file ? Overlay::LastGood : Overlay::Unusable;
        reading.overlayFile = file ? copy : QString();
        reading.findings.append(
            {overlay, 0, {},
             file ? QStringLiteral("ignored: the kiosk runs on the last configuration it read, kept in %1").arg(copy)
                  : QStringLiteral("ignored, and no configuration was ever read before: the kiosk is out of order")});
        // The bundle's values are still in the reading at this point, so a caller has to look at
        // the overlay state and not only at the values.
        if (!file) {
            return reading;
        }
    }
    // Walks the raw dictionary, because usableValues() strips the empty strings that mark
    // removals. An overlay with an empty "printer" leaves the result without that key, even if the
    // bundle sets it.
    for (auto it = file->values.cbegin(); it != file->values.cend(); ++it) {
        if (isRemoval(it.value())) {
            reading.values.remove(it.key());
        }
    }
    // An overlay value rejected here is simply absent, so the bundle's stays: if the bundle sets
    // "home_page_timeout" to 60 and the overlay's entry is unusable, the result is 60.
    const QVariantMap overrides = usableValues(*file, reading.overlayFile, reading.findings);
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) {
        reading.values.insert(it.key(), it.value());
    }
    // Runs on the merged values, so a required key that the overlay removed is noticed as well.
    reading.findings += ConfigurationSchema::checkRequired(reading.values, reading.overlayFile);
    return reading;
}

// Reads the files anew on each call and drops the findings; shared() serves the cached values.
QVariantMap Configuration::load()
{
    return read().values;
}

bool Configuration::keepLastGood(const Reading& reading)
{
    // Only an overlay read directly is worth keeping. With LastGood the copy is already the
    // source, and in the other states there is nothing to save, which counts as success.
    if (reading.overlay != Overlay::Read) {
        return true;
    }
    const QString copy = lastGoodPath();
    QFile kept(copy);
    // Skips the write when the copy already holds the same bytes. A copy that is absent or cannot
    // be opened fails the first test and is written anew.
    if (kept.open(QIODevice::ReadOnly) && kept.readAll() == reading.overlayData) {
        return true;
    }
    kept.close();
    // Written atomically, so a failure part-way leaves the previous good copy in place.
    const QString error = AtomicFile::write(copy, reading.overlayData, FileAccess::OwnerOnly);
    if (!error.isNull()) {
        qCWarning(lcPlatform, "configuration: the copy %s of the last good configuration could not be written: %s",
                  qUtf8Printable(copy), qUtf8Printable(error));
        return false;
    }
    return true;
}

QVariantMap Configuration::shared()
{
    return sharedReading().values;
}

Configuration::Reading Configuration::sharedReading()
{
    // Held during read(), so that simultaneous first callers wait for one reading. For the same
    // reason nothing that read() calls may ask for the shared reading: the mutex is not recursive
    // and would deadlock.
    QMutexLocker lock(&gMutex);
    if (!gShared) {
        gShared = read();
    }
    // Returned by value, so a later resetShared() does not affect readings already handed out.
    return *gShared;
}

void Configuration::resetShared()
{
    QMutexLocker lock(&gMutex);
    gShared.reset();
}

QVariantMap Configuration::maskedForLog(const QVariantMap& config)
{
    // Matches anywhere in the key and in any case, so "smtp_password" and "ServiceToken" are both
    // hidden.
    static const QRegularExpression secret(QStringLiteral("pass|secret|token|credential|smtp_user"),
                                           QRegularExpression::CaseInsensitiveOption);
    QVariantMap shown = config;
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        if (secret.match(it.key()).hasMatch()) {
            // Replaces the whole value whatever its type, so a numeric secret is hidden too.
            it.value() = QStringLiteral("(hidden)");
        } else if (it.value().typeId() == QMetaType::QString) {
            // A password inside an address (service_url, smtp_url, ...).
            it.value() = withUrlUserInfoMasked(it.value().toString());
        }
    }
    return shown;
}

// Masks first and then serializes without line breaks, so the settings fit in one log line.
QByteArray Configuration::logText(const QVariantMap& config)
{
    return QJsonDocument(QJsonObject::fromVariantMap(maskedForLog(config))).toJson(QJsonDocument::Compact);
}

}  // namespace kivo
