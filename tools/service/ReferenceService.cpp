/*
 * Answers kiosk requests for catalogues, pictures, logs and analytics, and an operator's fleet
 * page, in two stages. admit() looks at the head alone and either makes the refusal or lets the
 * request through; handle() then picks the answer by path, unless misbehave() has put a configured
 * fault in its place. Tokens become fingerprints before anything reaches the store, and the fleet
 * page is built from the reports kept there. bind() has to succeed before listen(), because it
 * opens the store that handle() relies on.
 */
#include "tools/service/ReferenceService.h"

#include "tools/catalogue/sample/ProductPicture.h"

#include "tools/service/CatalogueRoutes.h"
#include "tools/service/ContentCoding.h"
#include "tools/service/FleetPage.h"
#include "tools/service/LogFeed.h"
#include "tools/service/LogStore.h"
#include "util/SecretCompare.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

namespace kivo::service {

namespace {

const char* const kErrorPage =
    "<!DOCTYPE html>\n<html><head><title>Server Error</title></head>\n"
    "<body><h1>Server Error</h1><p>The service could not answer this request.</p></body></html>\n";

// RequestReader has already percent-decoded the path, so "%2F" arrives here as a real slash.
// Refusing separators, "." and ".." keeps the name to one entry of a picture folder, and a NUL
// could end the name early in a file call.
bool isBareName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

std::string contentTypeFor(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("png")) return "image/png";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return "image/jpeg";
    if (suffix == QLatin1String("gif")) return "image/gif";
    return "application/octet-stream";
}

// How long a kiosk is asked to wait while the store cannot be reached.
constexpr int kStoreRetryAfterSeconds = 30;

void answerText(ServiceResponse& res, int status, const std::string& text)
{
    res.status = status;
    res.contentType = "text/plain; charset=utf-8";
    res.body = text + "\n";
}

// A stand-in for a Matomo server's bulk tracking endpoint, so that a demo
// shows the kiosk's analytics hits arriving: each hit of the request becomes
// one line on standard error, and the answer is Matomo's. A hit without a
// site or without rec=1 counts as invalid, as Matomo counts it.
void answerAnalytics(const ServiceRequest& req, ServiceResponse& res)
{
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
    if (!body.value(QStringLiteral("requests")).isArray()) {
        answerText(res, 400, "a bulk tracking request is a JSON object with a \"requests\" array");
        return;
    }
    int tracked = 0;
    int invalid = 0;
    for (const QJsonValue value : body.value(QStringLiteral("requests")).toArray()) {
        const QString text = value.toString();
        // QUrlQuery wants the pairs without the leading question mark, which would otherwise join
        // the first key: "?idsite=1&rec=1" would give the key "?idsite", and the hit would count
        // as invalid.
        const QUrlQuery hit(text.mid(text.startsWith(QLatin1Char('?')) ? 1 : 0));
        auto field = [&hit](const char* name) {
            return hit.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
        };
        if (field("idsite").isEmpty() || field("rec") != QLatin1String("1")) {
            ++invalid;
            continue;
        }
        ++tracked;
        // An e_c field makes the hit an event. One arg() call fills all three places at once, so a
        // "%2" inside a value stays plain text.
        const QString what = hit.hasQueryItem(QStringLiteral("e_c"))
                                 ? QStringLiteral("event %1 / %2 / %3").arg(field("e_c"), field("e_a"), field("e_n"))
                                 : QStringLiteral("screen view \"%1\"").arg(field("action_name"));
        std::fprintf(stderr, "analytics hit: %s (site %s, visitor %s)\n", qUtf8Printable(what),
                     qUtf8Printable(field("idsite")), qUtf8Printable(field("_id")));
    }
    QJsonObject answer{{QStringLiteral("status"), QStringLiteral("success")},
                       {QStringLiteral("tracked"), tracked},
                       {QStringLiteral("invalid"), invalid}};
    res.contentType = "application/json";
    res.body = QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString();
}

bool isInterface(const std::string& path)
{
    return path.rfind("/api/", 0) == 0;
}

// A text a kiosk sent about itself, made fit to keep: trimmed, without
// control characters, at most `length` characters.
QString kioskText(const QString& text, int length)
{
    QString kept;
    for (const QChar c : text.trimmed()) {
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format) {
            kept += c;
        }
    }
    // The length counts UTF-16 units and is applied after the filtering, so dropped characters do
    // not use it up. With a length of 64, 63 letters and an emoji make 65 units; the cut leaves
    // the emoji's first half, which the next step removes, and 63 remain.
    kept.truncate(length);
    if (!kept.isEmpty() && kept.back().isHighSurrogate()) {
        kept.chop(1);  // never half a character
    }
    return kept;
}

// The report an update-report request makes, when it names its kiosk.
std::optional<KioskReport> reportIn(const ServiceRequest& request, const QString& fingerprint)
{
    const QUrlQuery query(QString::fromStdString(request.query()));
    // Without a name the request is a plain question for the catalogue's date and leaves nothing
    // in the store; version and from_ms are optional.
    if (!query.hasQueryItem(QStringLiteral("name"))) {
        return std::nullopt;
    }
    KioskReport report;
    report.tokenFingerprint = fingerprint;
    report.name = kioskText(query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), 64);
    report.version = kioskText(query.queryItemValue(QStringLiteral("version"), QUrl::FullyDecoded), 32);
    bool ok = false;
    const qint64 catalogueMs = query.queryItemValue(QStringLiteral("from_ms")).toLongLong(&ok);
    // A missing or malformed from_ms leaves catalogueMs untouched; storing the 0 that toLongLong()
    // returns on failure would look like a date in 1970.
    if (ok) {
        report.catalogueMs = catalogueMs;
    }
    return report;
}

}  // namespace

// options_ is declared before catalogues_ and so is filled first; catalogues_ must read
// options_.catalogue, because the parameter has been moved from by then.
ReferenceService::ReferenceService(ServiceOptions options)
    : options_(std::move(options)), catalogues_(options_.catalogue)
{
    server_ = std::make_unique<ServiceHttpServer>(
        options_.limits, [this](const ServiceRequest& head) { return admit(head); },
        [this](const ServiceRequest& request, ServiceResponse& response) { handle(request, response); },
        [](const ServiceRequest& request, int status) {
            std::fprintf(stderr, "%s %s %d\n", request.method.c_str(), request.path.c_str(), status);
        });
}

// Members are destroyed in reverse order of declaration, so without the reset store_ would go
// before server_, while workers could still be using it. Stopping first also wakes a worker held
// in a Slow delay.
ReferenceService::~ReferenceService()
{
    stop();
    server_.reset();  // its workers use the store
}

// The shelf is asked before the kind of path matters, so a file and a folder with a dated
// catalogue both give an empty text. The later tests only choose the wording for a path without
// one.
QString ReferenceService::catalogueWarning(const QString& catalogue)
{
    const QString answer = QStringLiteral("the catalogue download answers 404 until there is one");
    if (catalogue.isEmpty()) {
        return QStringLiteral("no --catalogue given: %1").arg(answer);
    }
    const QFileInfo info(catalogue);
    if (!info.exists()) {
        return QStringLiteral("--catalogue %1 does not exist: %2").arg(catalogue, answer);
    }
    const auto newest = CatalogueShelf(catalogue).newest();
    if (newest && newest->lastUpdate) {
        return {};
    }
    if (info.isDir()) {
        return QStringLiteral("--catalogue %1 holds no catalogue (*.sqlite with a last-update date): %2")
            .arg(catalogue, answer);
    }
    if (info.size() == 0) {
        return QStringLiteral("--catalogue %1 is empty: %2").arg(catalogue, answer);
    }
    return QStringLiteral("--catalogue %1 is not a catalogue (no last-update date): %2").arg(catalogue, answer);
}

// Sixteen hex digits are the first 8 bytes of the hash. Uploads and reports are filed under this
// text, so a different hash or length would no longer match what the store already holds.
QString ReferenceService::tokenFingerprint(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// The store comes first, so no port is taken when there is nowhere to keep records. If the socket
// then fails to bind, the store stays open and error holds the reason.
int ReferenceService::bind(QString& error)
{
    store_ = LogStore::open(options_.store, options_.limits.workers, error);
    if (!store_) {
        return -1;
    }
    std::string bindError;
    const int port = server_->bind(options_.host, options_.port, bindError);
    if (port < 0) {
        error = QString::fromStdString(bindError);
    }
    return port;
}

void ReferenceService::listen()
{
    server_->run();
}

void ReferenceService::stop()
{
    {
        // The flag is set under the mutex that misbehave() waits with. Without it, a worker that
        // had just found stopping_ false but was not yet asleep could miss the notification and
        // sit out its whole delay.
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    if (server_) {
        server_->stop();
    }
}

std::optional<QString> ReferenceService::acceptedTokenFingerprint(const ServiceRequest& request) const
{
    if (!request.hasHeader("token")) {
        return std::nullopt;
    }
    const QByteArray sent = QByteArray::fromStdString(request.header("token"));
    for (const QString& token : std::as_const(options_.tokens)) {
        if (sameSecret(sent, token.toUtf8())) {
            return tokenFingerprint(token);
        }
    }
    return std::nullopt;
}

// A Basic header takes the place of the Token header, even when it holds no usable password. The
// password is everything after the first colon, so "user:a:b" gives "a:b"; a pair without a colon
// gives an empty secret, which is refused before the comparison.
bool ReferenceService::isOperator(const ServiceRequest& request) const
{
    QByteArray sent = QByteArray::fromStdString(request.header("token"));
    const QByteArray authorization = QByteArray::fromStdString(request.header("authorization"));
    if (authorization.startsWith("Basic ")) {
        // Basic authentication, so that a browser asks for it: any user
        // name, the operator token as the password.
        const QByteArray pair = QByteArray::fromBase64(authorization.mid(6).trimmed());
        const qsizetype colon = pair.indexOf(':');
        sent = colon < 0 ? QByteArray() : pair.mid(colon + 1);
    }
    if (sent.isEmpty()) {
        return false;
    }
    bool accepted = false;
    for (const QString& token : std::as_const(options_.operatorTokens)) {
        // The call stands before the || so that it runs for each token. With the operands swapped,
        // a match would skip the remaining comparisons, and the time taken would depend on the
        // token's place in the list.
        accepted = sameSecret(sent, token.toUtf8()) || accepted;
    }
    return accepted;
}

// Decided on the head alone, so that a body nobody will keep is never read:
// an interface request without an accepted token, a path that is not served.
std::optional<ServiceResponse> ReferenceService::admit(const ServiceRequest& head) const
{
    ServiceResponse answer;
    // This path stands apart because it is checked against the operator tokens, not the kiosks'
    // tokens. The WWW-Authenticate header makes a browser ask for the password that isOperator()
    // reads.
    if (head.path == "/fleet") {
        if (!isOperator(head)) {
            answerText(answer, 401, "the fleet page needs an operator token");
            answer.headers.push_back({"WWW-Authenticate", "Basic realm=\"kivo fleet\", charset=\"UTF-8\""});
            return answer;
        }
        if (head.method != "GET" && head.method != "HEAD") {
            answerText(answer, 405, "method not allowed here");
            return answer;
        }
        return std::nullopt;
    }
    const bool upload = head.path == "/api/DeviceServices/UploadLogFeed";
    const bool analytics = head.path == "/matomo.php";
    const bool known = upload || analytics || head.path == "/api/DeviceServices/CatalogueInfo" ||
                       head.path == "/api/DeviceServices/DownloadSqlite" ||
                       head.path == "/api/DeviceServices/DownloadDelta" || head.path.rfind("/md/", 0) == 0 ||
                       head.path.rfind("/lg/", 0) == 0;
    if (!known) {
        answerText(answer, 404, "no such resource");
        return answer;
    }
    // The order decides the status: an unknown path gets 404 before any token check, and a missing
    // token gets 401 before the method is judged. Analytics and pictures lie outside /api/ and
    // pass without a token.
    if (isInterface(head.path) && !acceptedTokenFingerprint(head)) {
        answerText(answer, 401, "a valid Token header is required");
        return answer;
    }
    if ((upload || analytics) ? head.method != "POST" : (head.method != "GET" && head.method != "HEAD")) {
        answerText(answer, 405, "method not allowed here");
        return answer;
    }
    return std::nullopt;
}

// Slow only delays: without another fault the method returns false and handle() goes on to the
// normal answer. Drop is tested before Status500, so with both set no error page is sent.
bool ReferenceService::misbehave(ServiceResponse& res)
{
    if (options_.faults.contains(Fault::Slow)) {
        std::unique_lock lock(stopMutex_);
        stopped_.wait_for(lock, std::chrono::milliseconds(options_.delayMs), [this] { return stopping_; });
    }
    if (options_.faults.contains(Fault::Drop)) {
        res.contentType = "application/octet-stream";
        res.dropAfterHead = true;
        return true;
    }
    if (options_.faults.contains(Fault::Status500)) {
        res.status = 500;
        res.contentType = "text/html; charset=utf-8";
        res.body = kErrorPage;
        return true;
    }
    return false;
}

void ReferenceService::handle(const ServiceRequest& req, ServiceResponse& res)
{
    if (misbehave(res)) {
        return;
    }
    if (req.path == "/api/DeviceServices/CatalogueInfo") {
        catalogues_.answerInfo(req, res);
        const std::optional<QString> fingerprint = acceptedTokenFingerprint(req);
        const std::optional<KioskReport> report = fingerprint ? reportIn(req, *fingerprint) : std::nullopt;
        if (report && !store_->noteReport(*report)) {
            // The answer is what the kiosk needs; the fleet page misses one report.
            std::fprintf(stderr, "the report of kiosk %s could not be kept\n", qUtf8Printable(*fingerprint));
        }
        return;
    }

    if (req.path == "/fleet") {
        answerFleet(req, res);
        return;
    }

    if (req.path == "/api/DeviceServices/DownloadSqlite" || req.path == "/api/DeviceServices/DownloadDelta") {
        if (options_.faults.contains(Fault::HtmlCatalogue)) {
            res.contentType = "text/html; charset=utf-8";
            res.body = kErrorPage;
            return;
        }
        if (req.path == "/api/DeviceServices/DownloadDelta") {
            catalogues_.answerDelta(req, res);
        } else {
            catalogues_.answerFile(req, res);
        }
        // Only a 200 answer is cut, and its announced length stays that of the whole body: with
        // 2000 bytes and a cutPercent of 25, cutAfter is 500, so the client is told 2000 and gets
        // 500.
        if (options_.faults.contains(Fault::Cut) && res.status == 200) {
            res.cutAfter = res.body.size() * static_cast<std::size_t>(options_.cutPercent) / 100;
        }
        return;
    }

    if (req.path == "/api/DeviceServices/UploadLogFeed") {
        const std::optional<QString> fingerprint = acceptedTokenFingerprint(req);
        std::string reason;
        const std::optional<QList<LogRecord>> records = parseLogFeed(req.body, reason);
        if (!fingerprint || !records) {
            answerText(res, 400, reason);
            return;
        }
        if (records->isEmpty()) {
            answerText(res, 200, "accepted 0 records");
            return;
        }
        switch (store_->storeUpload(*fingerprint, *records)) {
        case LogStore::Outcome::Stored:
            answerText(res, 200, "accepted " + std::to_string(records->size()) + " records");
            return;
        case LogStore::Outcome::AlreadyStored:
            // The kiosk sends a day file again when our answer was lost; it
            // needs the success answer to delete it, and nothing is stored twice.
            answerText(res, 200, "already stored " + std::to_string(records->size()) + " records");
            return;
        case LogStore::Outcome::Failed:
            answerText(res, 500, "the records could not be kept");
            return;
        case LogStore::Outcome::Unavailable:
            // The database is away (a restart, an outage): the kiosk keeps
            // its day file and sends it again.
            answerText(res, 503, "the store cannot be reached; try again later");
            res.retryAfterSeconds = kStoreRetryAfterSeconds;
            return;
        }
    }

    if (req.path == "/matomo.php") {
        answerAnalytics(req, res);
        return;
    }

    // Pictures: /md/<name> and /lg/<name>.
    const std::string size = req.path.substr(1, 2);
    // admit() lets only /md/ and /lg/ paths come this far, so both cuts lie inside the path:
    // "/md/a.png" splits into "md" and "a.png", while "/md/" gives an empty name, which is refused
    // below.
    const std::string name = req.path.substr(4);
    if (!isBareName(name)) {
        answerText(res, 404, "no such picture");
        return;
    }
    if (options_.faults.contains(Fault::NotPicture)) {
        res.contentType = "image/jpeg";
        res.body = "this is not a picture\n";
        return;
    }
    const QString fileName = QString::fromStdString(name);
    if (!options_.pictures.isEmpty()) {
        const QDir folder(options_.pictures);
        // A file in the folder of the asked size wins over a shared one: "/md/a.png" looks for
        // md/a.png first, then for a.png in the picture folder itself. A file that is missing or
        // cannot be opened falls through to rendering.
        QString path = folder.filePath(QString::fromStdString(size) + QLatin1Char('/') + fileName);
        if (!QFileInfo(path).isFile()) {
            path = folder.filePath(fileName);
        }
        QFile file(path);
        if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
            res.contentType = contentTypeFor(fileName);
            res.body = file.readAll().toStdString();
            return;
        }
    }
    // The sample catalogue's pictures are rendered on request.
    const auto catalogue = catalogues_.shelf().newest();
    const QString source = catalogue ? catalogue->path : options_.bundledCatalogue;
    const QByteArray rendered = source.isEmpty() ? QByteArray() : sample::renderProductPicture(source, fileName);
    if (rendered.isEmpty()) {
        answerText(res, 404, "no such picture");
        return;
    }
    res.contentType = "image/jpeg";
    res.body = rendered.toStdString();
}

void ReferenceService::answerFleet(const ServiceRequest& req, ServiceResponse& res)
{
    const std::optional<QList<KioskStatus>> kiosks = store_->fleet();
    if (!kiosks) {
        answerText(res, 503, "the store cannot be read; try again later");
        res.retryAfterSeconds = kStoreRetryAfterSeconds;
        return;
    }
    std::optional<qint64> newestMs;
    if (const auto newest = catalogues_.shelf().newest(); newest && newest->lastUpdate) {
        // lastUpdate counts seconds with a fraction, while this value is whole milliseconds.
        // Rounding down turns 1700000000.1239 into 1700000000123.
        newestMs = static_cast<qint64>(std::floor(*newest->lastUpdate * 1000.0));
    }
    res.contentType = "text/html; charset=utf-8";
    res.headers.push_back({"Cache-Control", "no-store"});
    res.body = FleetPage::render(*kiosks, newestMs, QDateTime::currentDateTimeUtc());
    // A fleet of thousands is megabytes of table, a tenth of that compressed:
    // it matters on a phone.
    res.headers.push_back({"Vary", "Accept-Encoding"});
    // Content-Encoding is added only once the compressed bytes are in place. When encode() returns
    // nothing, the page goes out uncompressed and without that header, so the header and the body
    // agree.
    if (const Coding coding = chooseCoding(req.header("accept-encoding")); coding != Coding::Identity) {
        std::string compressed = encode(res.body, coding);
        if (!compressed.empty()) {
            res.body = std::move(compressed);
            res.headers.push_back({"Content-Encoding", codingName(coding)});
        }
    }
}

}  // namespace kivo::service
