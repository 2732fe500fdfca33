/*
 * Answers requests about the newest catalogue: a JSON summary, the whole file, or a delta from the
 * date the client names. answerFile() and answerDelta() both load the bytes, derive a key for them
 * and leave the rest to answerRepresentation(), which picks a compression, sets the validators and
 * serves one byte range if asked. Compressed forms are cached by key and coding and shared between
 * requests under mutex_. The ETag carries both parts, so each compressed form has a validator of
 * its own.
 */
#include "tools/service/CatalogueRoutes.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QUrlQuery>

#include <optional>

namespace kivo::service {

namespace {

// Compressed forms kept at most: a few catalogues and their deltas.
constexpr std::size_t kEncodedKept = 8;

// The kiosk's catalogue date from the request's query, when it gave one.
std::optional<qint64> fromMilliseconds(const ServiceRequest& request)
{
    const QUrlQuery query(QString::fromStdString(request.query()));
    bool ok = false;
    // A missing or malformed from_ms makes toLongLong() fail, and both then count as no date
    // given.
    const qint64 value = query.queryItemValue(QStringLiteral("from_ms")).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::string httpDate(const QDateTime& time)
{
    // The C locale keeps day and month names English on any system, and the conversion to UTC
    // makes the fixed GMT suffix true.
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toStdString();
}

struct ByteRange {
    std::size_t first = 0;
    std::optional<std::size_t> last;
};

// "bytes=N-" or "bytes=N-M"; none for anything else (several ranges, a
// suffix range), which is answered whole.
std::optional<ByteRange> singleRange(const std::string& header)
{
    const QByteArray text = QByteArray::fromStdString(header).trimmed();
    if (!text.startsWith("bytes=") || text.contains(',')) {
        return std::nullopt;
    }
    // "100-199" splits into two ends. A suffix range such as "-500" has an empty first part, which
    // fails to parse, so it is declined.
    const QList<QByteArray> ends = text.mid(6).split('-');
    bool firstOk = false;
    ByteRange range;
    range.first = ends.value(0).trimmed().toULongLong(&firstOk);
    if (ends.size() != 2 || !firstOk) {
        return std::nullopt;
    }
    if (!ends.at(1).trimmed().isEmpty()) {
        bool lastOk = false;
        range.last = ends.at(1).trimmed().toULongLong(&lastOk);
        if (!lastOk || *range.last < range.first) {
            return std::nullopt;
        }
    }
    return range;
}

}  // namespace

CatalogueRoutes::CatalogueRoutes(QString fileOrFolder) : shelf_(std::move(fileOrFolder)) {}

void CatalogueRoutes::answerInfo(const ServiceRequest& request, ServiceResponse& response)
{
    const auto catalogue = shelf_.newest();
    if (!catalogue) {
        response = plainTextResponse(404, "no catalogue");
        return;
    }
    QJsonObject answer;
    answer.insert(QStringLiteral("last_update"),
                  catalogue->lastUpdate ? QJsonValue(*catalogue->lastUpdate) : QJsonValue(QJsonValue::Null));
    answer.insert(QStringLiteral("size"), catalogue->size);
    if (const std::optional<qint64> from = fromMilliseconds(request)) {
        if (const auto delta = shelf_.deltaFrom(*from)) {
            // delta and digest are present only when the shelf has a delta from the given date;
            // the size is that of the patchset before any compression for transfer.
            answer.insert(QStringLiteral("delta"), QJsonObject{{QStringLiteral("size"), qint64(delta->patchset.size())}});
            answer.insert(QStringLiteral("digest"), delta->digest);
        }
    }
    response.contentType = "application/json";
    response.body = QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString();
}

void CatalogueRoutes::answerFile(const ServiceRequest& request, ServiceResponse& response)
{
    const auto catalogue = shelf_.newest();
    QFile file(catalogue ? catalogue->path : QString());
    if (!catalogue || !file.open(QIODevice::ReadOnly)) {
        response = plainTextResponse(404, "no catalogue");
        return;
    }
    const QDateTime modified = QFileInfo(file).lastModified();
    // Size and modification time in hexadecimal stand for the content without hashing it: 4096
    // bytes gives a key starting with 1000-. A change in either number makes a new key, so
    // compressed forms of the old file are no longer found.
    const std::string key = QStringLiteral("%1-%2")
                                .arg(QString::number(file.size(), 16), QString::number(modified.toMSecsSinceEpoch(), 16))
                                .toStdString();
    response.contentType = "application/x-sqlite3";
    answerRepresentation(request, response, key, httpDate(modified),
                         std::make_shared<const std::string>(file.readAll().toStdString()));
}

void CatalogueRoutes::answerDelta(const ServiceRequest& request, ServiceResponse& response)
{
    const std::optional<qint64> from = fromMilliseconds(request);
    const auto delta = from ? shelf_.deltaFrom(*from) : nullptr;
    if (!delta) {
        response = plainTextResponse(404, "no delta from that catalogue");
        return;
    }
    response.contentType = "application/octet-stream";
    response.headers.push_back({"Catalogue-Digest", delta->digest.toStdString()});
    const std::string key = "d" + std::to_string(*from) + "-" + delta->digest.left(16).toStdString();
    answerRepresentation(request, response, key, {}, std::make_shared<const std::string>(delta->patchset.toStdString()));
}

// The caller must hold mutex_. It stays held while encode() runs, so requests that arrive together
// for the same form compress it once.
CatalogueRoutes::Bytes CatalogueRoutes::encodedLocked(const std::string& key, Coding coding, const Bytes& identity)
{
    const std::string codedKey = key + "-" + codingName(coding);
    if (const auto known = encoded_.find(codedKey); known != encoded_.end()) {
        return known->second;
    }
    auto bytes = std::make_shared<const std::string>(encode(*identity, coding));
    // Empty output for non-empty input counts as a failed encoding; nothing is cached and the
    // caller falls back to the plain bytes.
    if (bytes->empty() && !identity->empty()) {
        return nullptr;
    }
    encoded_[codedKey] = bytes;
    // Each key enters the order once, since a known key returned above. Past 8 entries the oldest
    // inserted one goes, however recently it was used; responses still holding its bytes keep them
    // through the shared pointer.
    encodedOrder_.push_back(codedKey);
    while (encodedOrder_.size() > kEncodedKept) {
        encoded_.erase(encodedOrder_.front());
        encodedOrder_.pop_front();
    }
    return bytes;
}

void CatalogueRoutes::answerRepresentation(const ServiceRequest& request, ServiceResponse& response,
                                           const std::string& key, const std::string& lastModified,
                                           const Bytes& identity)
{
    Coding coding = chooseCoding(request.header("accept-encoding"));
    Bytes body = identity;
    if (coding != Coding::Identity) {
        std::lock_guard lock(mutex_);
        body = encodedLocked(key, coding, identity);
    }
    if (!body) {
        coding = Coding::Identity;
        body = identity;
    }
    // Built after the fallback, so that it names the form really sent. Byte positions differ
    // between forms, so a resume whose If-Range has the tag of another form must not match.
    const std::string etag = "\"" + key + (coding == Coding::Identity ? "" : std::string("-") + codingName(coding)) + "\"";
    response.headers.push_back({"ETag", etag});
    if (!lastModified.empty()) {
        response.headers.push_back({"Last-Modified", lastModified});
    }
    response.headers.push_back({"Accept-Ranges", "bytes"});
    response.headers.push_back({"Vary", "Accept-Encoding"});
    if (coding != Coding::Identity) {
        response.headers.push_back({"Content-Encoding", codingName(coding)});
    }
    const std::optional<ByteRange> range = singleRange(request.header("range"));
    const std::string ifRange = request.header("if-range");
    // Without If-Range the range is served as asked. With a validator that no longer matches, the
    // whole body goes out, so the client does not join old bytes to new ones.
    const bool validatorHolds = ifRange.empty() || ifRange == etag || (!lastModified.empty() && ifRange == lastModified);
    if (!range || !validatorHolds) {
        response.body = *body;
        return;
    }
    const std::size_t size = body->size();
    // Also true for an empty body, which has no byte 0; this keeps size - 1 below from wrapping
    // around.
    if (range->first >= size) {
        response.status = 416;
        response.headers.push_back({"Content-Range", "bytes */" + std::to_string(size)});
        response.body.clear();
        return;
    }
    // An end past the body is cut back: 900-4999 of 1000 bytes gives last 999 and a length of 999
    // - 900 + 1 = 100.
    const std::size_t last = std::min(range->last.value_or(size - 1), size - 1);
    response.status = 206;
    response.headers.push_back({"Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                                     std::to_string(last) + "/" + std::to_string(size)});
    response.body = body->substr(range->first, last - range->first + 1);
}

}  // namespace kivo::service
