/*
 * Answers bulk tracking requests in a test the way Matomo would, and records what it accepted and
 * refused. A request enters through answer(), which checks the mode, the HTTP method, the JSON
 * body and the token in turn. It then splits each entry with parse() and judges it with
 * problemWith(). Hits and refusals go into lists guarded by one mutex, which the server's threads
 * share with the test's. In the holding mode the finished answer waits on a condition variable
 * until release() is called or five seconds pass.
 */
#include "tests/platform/MatomoValidator.h"

#include <httplib.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QUrlQuery>

#include <optional>

namespace kivo::test {

namespace {

// The tracking API's parameters, as Matomo's reference lists them.
const QSet<QString>& publishedParameters()
{
    // Names of the form dimension<N> are absent because problemWith() matches them by pattern. A
    // hit may carry token_auth itself, but that only passes the name check: whether a request is
    // authenticated depends on the token in the bulk body alone.
    static const QSet<QString> names{
        "idsite", "rec", "action_name", "url", "_id", "rand", "apiv", "urlref", "_cvar", "_idvc", "_viewts",
        "_idts", "_rcn", "_rck", "res", "h", "m", "s", "fla", "java", "qt", "realp", "pdf", "wma", "ag", "cookie",
        "ua", "uadata", "lang", "uid", "cid", "new_visit", "link", "download", "search", "search_cat",
        "search_count", "pv_id", "idgoal", "revenue", "gt_ms", "cs", "ca", "e_c", "e_a", "e_n", "e_v", "c_n",
        "c_p", "c_t", "c_i", "ec_id", "ec_items", "ec_st", "ec_tx", "ec_sh", "ec_dt", "_ects", "token_auth",
        "cip", "cdt", "country", "region", "city", "lat", "long", "send_image", "ping", "bots", "pf_net",
        "pf_srv", "pf_tfr", "pf_dm1", "pf_dm2", "pf_onl", "ma_id", "ma_ti", "ma_re", "ma_mt", "ma_pn", "ma_st",
        "ma_le", "ma_ps", "ma_ttp", "ma_w", "ma_h", "ma_fs", "ma_se", "queuedtracking"};
    return names;
}

// Returns seconds since 1970 for either accepted form, or nothing when the text fits neither. For
// example, both "86400" and "1970-01-02 00:00:00" give 86400.
std::optional<qint64> parseTime(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (digits.match(text).hasMatch()) {
        return text.toLongLong();
    }
    const QDateTime read = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!read.isValid()) {
        return std::nullopt;
    }
    // fromString() takes the text as local time. Date and clock time are therefore put together
    // again as UTC, or the result would shift with the time zone of the machine running the tests.
    return QDateTime(read.date(), read.time(), QTimeZone::utc()).toSecsSinceEpoch();
}

}  // namespace

// The server is the last member, so it is built after the strings, the lists and the mutex that
// answer() uses, and destroyed before them. Keep it last in the class.
MatomoValidator::MatomoValidator(QString siteId, QString token)
    : siteId_(std::move(siteId)),
      token_(std::move(token)),
      server_([this](const httplib::Request& req, httplib::Response& res) { answer(req, res); })
{
}

MatomoValidator::~MatomoValidator()
{
    // A handler may still be holding its answer; this wakes it, so that it need not sit out its
    // five seconds while the members are torn down.
    release();
}

// Counts releases instead of setting a flag. An answer that began to wait at count 0 goes on when
// it sees 1, while the next request starts from 1 and is held again, so nothing has to be reset.
void MatomoValidator::release()
{
    {
        std::lock_guard lock(mutex_);
        ++releases_;
    }
    released_.notify_all();
}

QString MatomoValidator::endpoint() const
{
    return server_.url() + QStringLiteral("/matomo.php");
}

QList<MatomoValidator::Hit> MatomoValidator::tracked() const
{
    std::lock_guard lock(mutex_);
    return tracked_;
}

// Covers single hits only: a request turned down as a whole with 400 or 503 adds nothing to this
// list.
QStringList MatomoValidator::refusals() const
{
    std::lock_guard lock(mutex_);
    return refusals_;
}

// Takes the query with or without its leading question mark, so "?idsite=3&rec=1" and
// "idsite=3&rec=1" give the same map. When a name is repeated, the last value replaces the earlier
// ones.
MatomoValidator::Hit MatomoValidator::parse(const QString& request)
{
    Hit hit;
    const QUrlQuery query(request.startsWith(QLatin1Char('?')) ? request.mid(1) : request);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        hit.insert(name, value);
    }
    return hit;
}

// Stops at the first problem, so a hit with several faults reports one. Unknown names are looked
// for first, in the map's key order. The checks share no state, which lets tests call this without
// a server and with a `now` of their choosing.
QString MatomoValidator::problemWith(const Hit& hit, const QString& siteId, bool authenticated, qint64 now)
{
    static const QRegularExpression dimension(QStringLiteral("^dimension[0-9]+$"));
    static const QRegularExpression visitor(QStringLiteral("^[0-9a-fA-F]{16}$"));
    for (auto it = hit.begin(); it != hit.end(); ++it) {
        if (!publishedParameters().contains(it.key()) && !dimension.match(it.key()).hasMatch()) {
            return QStringLiteral("unknown parameter %1").arg(it.key());
        }
    }
    // value() gives a null text for a missing name, so a hit without idsite is refused here just
    // as one with the wrong site is; rec below works the same way.
    if (hit.value("idsite") != siteId) {
        return QStringLiteral("idsite is not %1").arg(siteId);
    }
    if (hit.value("rec") != "1") {
        return QStringLiteral("rec is not 1");
    }
    if (hit.contains("apiv") && hit.value("apiv") != "1") {
        return QStringLiteral("apiv is not 1");
    }
    if (hit.contains("_id") && !visitor.match(hit.value("_id")).hasMatch()) {
        return QStringLiteral("_id is not 16 hexadecimal digits");
    }
    // Any one of the four names makes the hit an event, so a lone e_n is refused for want of e_c
    // and e_a.
    const bool event = hit.contains("e_c") || hit.contains("e_a") || hit.contains("e_n") || hit.contains("e_v");
    if (event && (hit.value("e_c").isEmpty() || hit.value("e_a").isEmpty())) {
        return QStringLiteral("an event needs e_c and e_a");
    }
    if (hit.contains("e_v")) {
        bool number = false;
        hit.value("e_v").toDouble(&number);
        if (!number) {
            return QStringLiteral("e_v is not a number");
        }
    }
    if (hit.contains("cdt")) {
        const std::optional<qint64> time = parseTime(hit.value("cdt"));
        if (!time) {
            return QStringLiteral("cdt is not a time");
        }
        // Exactly 24 hours still passes. With now at 200000, a cdt of 113600 is accepted and
        // 113599 needs the token. A time in the future gives a negative age and passes.
        if (now - *time > 86400 && !authenticated) {
            return QStringLiteral("cdt is more than 24 hours old and there is no token_auth");
        }
    }
    // Null, not merely empty, is the sign of a good hit; answer() tests it with isNull().
    return {};
}

void MatomoValidator::answer(const httplib::Request& req, httplib::Response& res)
{
    const auto refuse = [&res](const QString& message) {
        res.status = 400;
        res.set_content(QJsonDocument(QJsonObject{{"status", "error"}, {"message", message}})
                            .toJson(QJsonDocument::Compact)
                            .toStdString(),
                        "application/json");
    };
    // Comes before the request is looked at, so even a malformed one gets the 503. The body is
    // HTML, as from a proxy, so a sender cannot count on JSON in every reply.
    if (mode_ == Mode::Unavailable) {
        res.status = 503;
        res.set_content("<html>maintenance</html>", "text/html");
        return;
    }
    if (req.method != "POST") {
        refuse(QStringLiteral("a bulk request is a POST"));
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        refuse(QStringLiteral("the body is not a JSON object"));
        return;
    }
    const QJsonObject body = document.object();
    const QJsonValue requests = body.value("requests");
    if (!requests.isArray() || requests.toArray().isEmpty()) {
        refuse(QStringLiteral("requests is not a non-empty array"));
        return;
    }
    const QJsonValue token = body.value("token_auth");
    // Leaving the token out is allowed, but a JSON null is not the same as leaving it out and is
    // refused. Past this point a text token is known to match, which is why isString() alone
    // decides `authenticated`.
    if (!token.isUndefined() && (!token.isString() || token.toString() != token_)) {
        refuse(QStringLiteral("token_auth is not valid"));
        return;
    }
    const bool authenticated = token.isString();
    // Read once, so that all hits of a request are measured against the same moment.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int tracked = 0;
    QJsonArray invalid;
    {
        std::unique_lock lock(mutex_);
        const QJsonArray list = requests.toArray();
        for (int i = 0; i < list.size(); ++i) {
            if (!list[i].isString()) {
                refusals_.append(QStringLiteral("a request is not a query string"));
                invalid.append(i);
                continue;
            }
            const Hit hit = parse(list[i].toString());
            const QString problem = problemWith(hit, siteId_, authenticated, now);
            if (problem.isNull()) {
                tracked_.append(hit);
                ++tracked;
            } else {
                refusals_.append(problem);
                // Keeps the entry's position, counted from 0. With three entries and a bad second
                // one, the reply has tracked 2, invalid 1 and, if authenticated, invalid_indices
                // [1].
                invalid.append(i);
            }
        }
        // The hits are already stored here, and waiting gives up the mutex, so the test can see
        // them through tracked() and then call release(). The count is read under the same lock,
        // so a release cannot slip in unnoticed between reading it and waiting.
        if (mode_ == Mode::TrackThenHold) {
            // Bounded, so that a failing test does not hang.
            const int release = releases_;
            released_.wait_for(lock, std::chrono::seconds(5), [&] { return releases_ != release; });
        }
    }
    QJsonObject reply{{"status", "success"}, {"tracked", tracked}, {"invalid", invalid.size()}};
    if (authenticated) {
        reply.insert("invalid_indices", invalid);
    }
    res.set_content(QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

}  // namespace kivo::test
