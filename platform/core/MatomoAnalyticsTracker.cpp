#include "platform/core/MatomoAnalyticsTracker.h"

#include "platform/core/Configuration.h"
#include "platform/core/CurlLibrary.h"
#include "platform/core/Documents.h"
#include "platform/core/Logging.h"
#include "platform/core/PropertyList.h"
#include "platform/core/UserDefaults.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace kivo {

const QString MatomoAnalyticsTracker::kTokenKey = QStringLiteral("analytics_token");
const QString MatomoAnalyticsTracker::kVisitorIdKey = QStringLiteral("analytics_visitor_id");

namespace {

QByteArray encoded(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}

// The address a screen is reported under: Matomo groups page views by URL.
QString screenUrl(const QString& screenName)
{
    return QStringLiteral("app://kivo/") + QString::fromLatin1(encoded(screenName));
}

// A copy that shares no data with `text`. The last screen's address passes
// between the threads that report hits; Qt's shared text would be safe to
// share, but copies keep the sanitizer's view of the threads exact.
QString unshared(const QString& text)
{
    return QString(text.constData(), text.size());
}

QString newVisitorId()
{
    QString id;
    for (int i = 0; i < 16; ++i) {
        id.append(QLatin1Char("0123456789abcdef"[QRandomGenerator::system()->bounded(16)]));
    }
    return id;
}

size_t keepBody(char* data, size_t size, size_t count, void* target)
{
    auto* body = static_cast<QByteArray*>(target);
    // An answer is a short JSON object; a large one is no tracker's.
    const size_t bytes = size * count;
    if (body->size() < 65536) {
        body->append(data, static_cast<qsizetype>(bytes));
    }
    return bytes;
}

// The time a queued hit happened: its cdt field, which enqueue() writes.
qint64 hitTime(const QByteArray& payload)
{
    const qsizetype at = payload.indexOf("&cdt=");
    if (at < 0) {
        return 0;
    }
    const qsizetype start = at + 5;
    qsizetype end = start;
    while (end < payload.size() && payload[end] >= '0' && payload[end] <= '9') {
        ++end;
    }
    return payload.mid(start, end - start).toLongLong();
}

bool tooOldWithoutToken(const AnalyticsQueue::Hit& hit, qint64 now)
{
    return now - hitTime(hit.payload) > MatomoAnalyticsTracker::kOldestWithoutToken.count();
}

int abortWhenStopping(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

}  // namespace

MatomoAnalyticsTracker::MatomoAnalyticsTracker(Settings settings)
    : settings_(std::move(settings)),
      queue_(settings_.queuePath, settings_.queueLimit),
      held_(settings_.queuePath + QStringLiteral(".held"), settings_.queueLimit)
{
    sender_ = std::thread([this] { sendLoop(); });
}

MatomoAnalyticsTracker::~MatomoAnalyticsTracker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    abort_ = true;
    wake_.notify_all();
    sender_.join();
}

QString MatomoAnalyticsTracker::defaultQueueFileName()
{
    return QStringLiteral("analytics-queue");
}

QMap<QString, int> MatomoAnalyticsTracker::defaultDimensions()
{
    return {{QStringLiteral("brand_name"), 1}, {QStringLiteral("fragrance_name"), 2},
            {QStringLiteral("ingredient_name"), 3}};
}

std::shared_ptr<MatomoAnalyticsTracker> MatomoAnalyticsTracker::fromConfiguration(const QVariantMap& configuration,
                                                                                   const QString& queuePath)
{
    const QString endpoint = configuration.value(Configuration::kAnalyticsUrl).toString().trimmed();
    if (endpoint.isEmpty()) {
        return nullptr;
    }
    const QString siteId = configuration.value(Configuration::kAnalyticsSiteId).toString().trimmed();
    const QUrl url(endpoint);
    if (siteId.isEmpty() || !url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        qCWarning(lcPlatform, "analytics_url is set but %s; analytics stay on the device",
                  siteId.isEmpty() ? "analytics_site_id is missing" : "it is not an http or https address");
        return nullptr;
    }
    Settings settings;
    settings.endpoint = endpoint;
    settings.siteId = siteId;
    settings.queuePath = queuePath;
    UserDefaults& defaults = UserDefaults::standard();
    settings.tokenAuth = defaults.stringForKey(kTokenKey);
    // `kivo --set-analytics-token` writes the settings file from a process of
    // its own: the file is read afresh, never through this process's copy.
    settings.tokenSource = [] {
        const auto values = PropertyList::readFile(Documents::filePath(UserDefaults::kFileName));
        return values ? values->toMap().value(kTokenKey).toString() : QString();
    };
    settings.visitorId = defaults.stringForKey(kVisitorIdKey);
    static const QRegularExpression sixteenHex(QStringLiteral("^[0-9a-f]{16}$"));
    if (!sixteenHex.match(settings.visitorId).hasMatch()) {
        settings.visitorId = newVisitorId();
        defaults.setObject(kVisitorIdKey, settings.visitorId);
    }
    const QVariant dimensions = configuration.value(Configuration::kAnalyticsDimensions);
    if (dimensions.isValid()) {
        const QVariantMap map = dimensions.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            bool ok = false;
            const int id = it.value().toInt(&ok);
            if (ok && id > 0) {
                settings.dimensions.insert(it.key(), id);
            }
        }
    } else {
        settings.dimensions = defaultDimensions();
    }
    const int limit = configuration.value(Configuration::kAnalyticsQueueLimit).toInt();
    if (limit > 0) {
        settings.queueLimit = limit;
    }
    return std::make_shared<MatomoAnalyticsTracker>(settings);
}

void MatomoAnalyticsTracker::sendScreenView(const QString& screenName)
{
    const QString url = screenUrl(screenName);
    {
        std::lock_guard lock(mutex_);
        lastScreenUrl_ = unshared(url);
    }
    enqueue({{QStringLiteral("action_name"), screenName}, {QStringLiteral("url"), url}});
}

void MatomoAnalyticsTracker::sendEvent(const QString& category, const QString& action, const QString& label,
                                       const QVariantMap& extra)
{
    QString url;
    {
        std::lock_guard lock(mutex_);
        url = lastScreenUrl_.isEmpty() ? screenUrl(QString()) : unshared(lastScreenUrl_);
    }
    QList<QPair<QString, QString>> fields{{QStringLiteral("e_c"), category},
                                          {QStringLiteral("e_a"), action},
                                          {QStringLiteral("url"), url}};
    if (!label.isEmpty()) {
        fields.append({QStringLiteral("e_n"), label});
    }
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        const auto dimension = settings_.dimensions.find(it.key());
        if (dimension == settings_.dimensions.end()) {
            qCDebug(lcPlatform, "analytics: no custom dimension for the field %s", qUtf8Printable(it.key()));
            continue;
        }
        fields.append({QStringLiteral("dimension%1").arg(dimension.value()), it.value().toString()});
    }
    enqueue(std::move(fields));
}

void MatomoAnalyticsTracker::sendException(const QString& description, Severity severity)
{
    sendEvent(QStringLiteral("exception"), severity == Severity::Fatal ? QStringLiteral("fatal") : QStringLiteral("non-fatal"),
              description);
}

void MatomoAnalyticsTracker::enqueue(QList<QPair<QString, QString>> fields)
{
    // The time of the hit travels with it, since it may be sent much later.
    QList<QPair<QString, QString>> all{{QStringLiteral("idsite"), settings_.siteId},
                                       {QStringLiteral("rec"), QStringLiteral("1")},
                                       {QStringLiteral("apiv"), QStringLiteral("1")},
                                       {QStringLiteral("_id"), settings_.visitorId},
                                       {QStringLiteral("cdt"),
                                        QString::number(QDateTime::currentSecsSinceEpoch())},
                                       {QStringLiteral("send_image"), QStringLiteral("0")},
                                       // Keeps a proxy from answering a hit from its cache.
                                       {QStringLiteral("rand"),
                                        QString::number(QRandomGenerator::global()->generate())}};
    all.append(std::move(fields));
    QByteArray query = "?";
    for (const auto& [name, value] : all) {
        if (query.size() > 1) {
            query.append('&');
        }
        query.append(encoded(name)).append('=').append(encoded(value));
    }
    if (queue_.append(query)) {
        // Taking the lock orders this wake-up after the sender's look at the
        // queue, so it cannot be missed.
        { std::lock_guard lock(mutex_); }
        wake_.notify_one();
    }
}

QString MatomoAnalyticsTracker::currentToken() const
{
    return settings_.tokenSource ? settings_.tokenSource().trimmed() : settings_.tokenAuth;
}

QString MatomoAnalyticsTracker::status() const
{
    QString line = QStringLiteral("%1 waiting").arg(queue_.size());
    if (const int held = held_.size(); held > 0) {
        line += QStringLiteral(", %1 older than a day need kivo --set-analytics-token").arg(held);
    }
    if (const qint64 rejected = rejected_; rejected > 0) {
        line += QStringLiteral(", %1 refused by the server").arg(rejected);
    }
    return line;
}

void MatomoAnalyticsTracker::sendLoop()
{
    auto delay = settings_.retryDelay;
    bool failing = false;
    bool look = true;  // look at the queues before waiting: there may be work
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!look) {
            // Held hits wait for a token, which staff may set at any moment:
            // it is looked for again at least every longest retry delay.
            wake_.wait_for(lock, settings_.maxRetryDelay, [this] { return stopping_ || queue_.size() > 0; });
        }
        look = false;
        if (stopping_) {
            break;
        }
        lock.unlock();
        const QString token = currentToken();
        lock.lock();
        const bool sendHeld = !token.isEmpty() && held_.size() > 0;
        if (!sendHeld) {
            if (queue_.size() == 0) {
                continue;
            }
            // A moment to gather more hits into the same request.
            wake_.wait_for(lock, settings_.flushDelay,
                           [this] { return stopping_ || queue_.size() >= settings_.batchSize; });
            if (stopping_) {
                break;
            }
        }
        AnalyticsQueue& source = sendHeld ? held_ : queue_;
        const QList<AnalyticsQueue::Hit> batch = source.oldest(settings_.batchSize);
        lock.unlock();
        QString failure;
        // Written to disk outside the lock, which the kiosk's own threads
        // take for every hit.
        const Round round = sendRound(source, batch, token, failure);
        lock.lock();
        if (round != Round::Failed) {
            if (failing && round == Round::Sent) {
                qCInfo(lcPlatform, "analytics: the server takes hits again");
                failing = false;
                delay = settings_.retryDelay;
            }
            look = true;
            continue;
        }
        if (stopping_) {
            break;
        }
        // One line per failing stretch, not one per attempt.
        if (!failing) {
            qCWarning(lcPlatform, "analytics: hits could not be sent (%s); %d wait in the queue",
                      qUtf8Printable(failure), queue_.size() + held_.size());
        }
        failing = true;
        wake_.wait_for(lock, delay, [this] { return stopping_; });
        delay = std::min(delay * 2, settings_.maxRetryDelay);
        look = true;
    }
    lock.unlock();
}

MatomoAnalyticsTracker::Round MatomoAnalyticsTracker::sendRound(AnalyticsQueue& source,
                                                                QList<AnalyticsQueue::Hit> batch,
                                                                const QString& token, QString& failure)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const bool withoutToken = token.isEmpty();
    if (withoutToken && !batch.isEmpty()) {
        // A batch is all too old or all young, so each is acknowledged whole.
        const bool old = tooOldWithoutToken(batch.first(), now);
        batch.erase(std::find_if(batch.begin(), batch.end(),
                                 [&](const AnalyticsQueue::Hit& hit) { return tooOldWithoutToken(hit, now) != old; }),
                    batch.end());
        if (old) {
            if (!hold(batch)) {
                failure = QStringLiteral("the held hits could not be written");
                return Round::Failed;
            }
            source.acknowledge(batch.last().sequence);
            return Round::Held;
        }
    }
    QJsonArray requests;
    for (const AnalyticsQueue::Hit& hit : batch) {
        requests.append(QString::fromLatin1(hit.payload));
    }
    QJsonObject body{{QStringLiteral("requests"), requests}};
    if (!withoutToken) {
        body.insert(QStringLiteral("token_auth"), token);
    }
    BulkReply reply;
    if (!post(QJsonDocument(body).toJson(QJsonDocument::Compact), failure, reply)) {
        return Round::Failed;
    }
    // A hit refused near the age limit (the server's clock runs ahead) is
    // kept for the token; one refused for its content would be refused
    // again, and is dropped.
    const qint64 nearTheLimit = (kOldestWithoutToken - std::chrono::hours(1)).count();
    QList<AnalyticsQueue::Hit> keep;
    int refused = reply.invalidIndices.isEmpty() ? reply.invalid : 0;
    for (const int index : reply.invalidIndices) {
        const bool known = index >= 0 && index < batch.size();
        if (known && withoutToken && now - hitTime(batch[index].payload) > nearTheLimit) {
            keep.append(batch[index]);
        } else {
            ++refused;
        }
    }
    if (!keep.isEmpty() && !hold(keep)) {
        failure = QStringLiteral("the held hits could not be written");
        return Round::Failed;
    }
    if (refused > 0) {
        rejected_ += refused;
        qCWarning(lcPlatform, "analytics: the server refused %d hits for their content; dropped (%lld so far)",
                  refused, static_cast<long long>(rejected_));
    }
    source.acknowledge(batch.last().sequence);
    return Round::Sent;
}

bool MatomoAnalyticsTracker::hold(const QList<AnalyticsQueue::Hit>& hits)
{
    const bool first = held_.size() == 0;
    for (const AnalyticsQueue::Hit& hit : hits) {
        if (!held_.append(hit.payload)) {
            return false;
        }
    }
    if (first) {
        qCWarning(lcPlatform,
                  "analytics: hits older than a day are kept until the server's token is set with "
                  "kivo --set-analytics-token (%d held)",
                  held_.size());
    }
    return true;
}

bool MatomoAnalyticsTracker::post(const QByteArray& body, QString& failure, BulkReply& bulk)
{
    // libcurl is loaded with the first hit sent, not at start-up.
    const CurlLibrary& curl = CurlLibrary::load();
    if (!curl.isLoaded()) {
        failure = curl.error;
        return false;
    }
    CURL* easy = curl.easy_init();
    if (easy == nullptr) {
        failure = QStringLiteral("no transfer handle");
        return false;
    }
    const QByteArray url = settings_.endpoint.toUtf8();
    QByteArray answer;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headers = curl.slist_append(nullptr, "Content-Type: application/json");
    curl.easy_setopt(easy, CURLOPT_URL, url.constData());
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The body may carry token_auth: it never follows a redirect.
    curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easy_setopt(easy, CURLOPT_USERAGENT, "kivo");
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.transferTimeout.count()));
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl.easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl.easy_setopt(easy, CURLOPT_POST, 1L);
    curl.easy_setopt(easy, CURLOPT_POSTFIELDS, body.constData());
    curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, keepBody);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
    curl.easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl.easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, abortWhenStopping);
    curl.easy_setopt(easy, CURLOPT_XFERINFODATA, &abort_);
    const CURLcode result = curl.easy_perform(easy);
    long status = 0;
    curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl.slist_free_all(headers);
    curl.easy_cleanup(easy);

    if (result != CURLE_OK) {
        failure = QString::fromUtf8(errorBuffer[0] != '\0' ? errorBuffer : curl.easy_strerror(result));
        return false;
    }
    if (status != 200) {
        failure = QStringLiteral("status %1").arg(status);
        return false;
    }
    // Matomo answers a bulk request with {"status":"success","tracked":N,...}.
    const QJsonObject reply = QJsonDocument::fromJson(answer).object();
    if (reply.value(QStringLiteral("status")).toString() != QLatin1String("success")) {
        failure = QStringLiteral("the answer is not a success");
        return false;
    }
    bulk.invalid = reply.value(QStringLiteral("invalid")).toInt();
    for (const QJsonValue index : reply.value(QStringLiteral("invalid_indices")).toArray()) {
        bulk.invalidIndices.append(index.toInt(-1));
    }
    return true;
}

}  // namespace kivo
