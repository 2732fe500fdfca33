#include "tools/service/ReferenceService.h"

#include "tools/catalogue/sample/ProductPicture.h"

#include <httplib.h>
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

namespace kivo::service {

namespace {

const char* const kErrorPage =
    "<!DOCTYPE html>\n<html><head><title>Server Error</title></head>\n"
    "<body><h1>Server Error</h1><p>The service could not answer this request.</p></body></html>\n";

std::optional<Fault> faultNamed(const QString& name)
{
    if (name == QLatin1String("status500")) return Fault::Status500;
    if (name == QLatin1String("drop")) return Fault::Drop;
    if (name == QLatin1String("slow")) return Fault::Slow;
    if (name == QLatin1String("html-catalogue")) return Fault::HtmlCatalogue;
    if (name == QLatin1String("not-picture")) return Fault::NotPicture;
    return std::nullopt;
}

// Compares without stopping at the first difference, so the time taken does
// not tell how much of a guessed token was right.
bool sameToken(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

// The last update of a catalogue file: column 1 of the first data_update row;
// none when the file is no catalogue or the table is empty or NULL there.
std::optional<double> lastUpdateOf(const QString& path)
{
    std::optional<double> result;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "select * from data_update", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW && sqlite3_column_count(st) > 1 &&
            sqlite3_column_type(st, 1) != SQLITE_NULL) {
            result = sqlite3_column_double(st, 1);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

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

void answerText(httplib::Response& res, int status, const std::string& text)
{
    res.status = status;
    res.set_content(text + "\n", "text/plain; charset=utf-8");
}

}  // namespace

QString usage()
{
    return QStringLiteral(
        "usage: kivo-service [--host 127.0.0.1] [--port PORT] [--catalogue FILE|DIR] [--pictures DIR]\n"
        "                    [--store FILE] [--token TOKEN]... [--token-file FILE]\n"
        "                    [--fault status500|drop|slow|html-catalogue|not-picture]... [--delay MS]\n"
        "  --host HOST        address to listen on (default 127.0.0.1, loopback only)\n"
        "  --port PORT        port to listen on (default 8080; 0 picks a free one)\n"
        "  --catalogue PATH   the catalogue file to serve, or a folder whose newest catalogue is served\n"
        "  --pictures DIR     the pictures, as DIR/md/NAME and DIR/lg/NAME, or DIR/NAME for both sizes;\n"
        "                     others are rendered from the sample catalogue (served, else the bundled one)\n"
        "  --store FILE       SQLite file that keeps uploaded log records (default kivo-service-log.sqlite)\n"
        "  --token TOKEN      an accepted \"Token\" header value; repeatable\n"
        "  --token-file FILE  accepted tokens, one a line (keeps them out of the process list)\n"
        "  --fault NAME       misbehave for tests and demos; repeatable\n"
        "  --delay MS         how long the slow fault waits (default 3000)\n"
        "Prints \"kivo-service listening on http://HOST:PORT\" once it accepts connections; stops on SIGTERM.\n");
}

bool parseOptions(const QStringList& arguments, ServiceOptions& options, QString& error, bool& help)
{
    help = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            help = true;
            return true;
        }
        if (i + 1 >= arguments.size()) {
            error = QStringLiteral("%1 needs a value, or is not an option").arg(arg);
            return false;
        }
        const QString value = arguments[++i];
        if (arg == QLatin1String("--host")) {
            options.host = value.toStdString();
        } else if (arg == QLatin1String("--port")) {
            bool ok = false;
            const int port = value.toInt(&ok);
            if (!ok || port < 0 || port > 65535) {
                error = QStringLiteral("--port takes a number from 0 to 65535");
                return false;
            }
            options.port = port;
        } else if (arg == QLatin1String("--catalogue")) {
            options.catalogue = value;
        } else if (arg == QLatin1String("--pictures")) {
            options.pictures = value;
        } else if (arg == QLatin1String("--store")) {
            options.store = value;
        } else if (arg == QLatin1String("--token")) {
            if (value.isEmpty()) {
                error = QStringLiteral("--token takes a non-empty value");
                return false;
            }
            options.tokens.append(value);
        } else if (arg == QLatin1String("--token-file")) {
            QFile file(value);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                error = QStringLiteral("cannot read the token file %1").arg(value);
                return false;
            }
            const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            for (const QString& line : lines) {
                if (!line.trimmed().isEmpty()) {
                    options.tokens.append(line.trimmed());
                }
            }
        } else if (arg == QLatin1String("--fault")) {
            const auto fault = faultNamed(value);
            if (!fault) {
                error = QStringLiteral("unknown fault %1").arg(value);
                return false;
            }
            options.faults.insert(*fault);
        } else if (arg == QLatin1String("--delay")) {
            bool ok = false;
            options.delayMs = value.toInt(&ok);
            if (!ok || options.delayMs < 0) {
                error = QStringLiteral("--delay takes a number of milliseconds");
                return false;
            }
        } else {
            error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        }
    }
    return true;
}

// The uploaded log records: one row per record, with the fingerprint of the
// token that sent it.
struct ReferenceService::Store {
    sqlite3* db = nullptr;
    std::mutex mutex;

    ~Store() { sqlite3_close(db); }

    bool open(const QString& path, QString& error)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
            error = QStringLiteral("cannot open the store %1: %2")
                        .arg(path, QString::fromUtf8(db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
            return false;
        }
        sqlite3_busy_timeout(db, 2000);
        const char* schema =
            "create table if not exists log_feed ("
            " id integer primary key autoincrement,"
            " token_fingerprint text not null,"
            " entity_id integer not null,"
            " action_type integer not null,"
            " created_on text not null,"
            " received_at text not null)";
        if (sqlite3_exec(db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
            error = QStringLiteral("cannot set up the store %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db)));
            return false;
        }
        return true;
    }

    // Keeps every record or, on any failure, none.
    bool insert(const QString& fingerprint, const QJsonArray& records)
    {
        std::lock_guard lock(mutex);
        if (sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr) != SQLITE_OK) {
            return false;
        }
        sqlite3_stmt* st = nullptr;
        bool ok = sqlite3_prepare_v2(db,
                                     "insert into log_feed (token_fingerprint, entity_id, action_type, created_on, "
                                     "received_at) values (?, ?, ?, ?, ?)",
                                     -1, &st, nullptr) == SQLITE_OK;
        const QByteArray fp = fingerprint.toUtf8();
        const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
        for (qsizetype i = 0; ok && i < records.size(); ++i) {
            const QJsonObject record = records[i].toObject();
            const QByteArray createdOn = record.value(QStringLiteral("CreatedOn")).toString().toUtf8();
            sqlite3_bind_text(st, 1, fp.constData(), static_cast<int>(fp.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(st, 2, record.value(QStringLiteral("EntityID")).toInteger());
            sqlite3_bind_int64(st, 3, record.value(QStringLiteral("ActionType")).toInteger());
            sqlite3_bind_text(st, 4, createdOn.constData(), static_cast<int>(createdOn.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 5, now.constData(), static_cast<int>(now.size()), SQLITE_TRANSIENT);
            ok = sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        ok = ok && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
        }
        return ok;
    }
};

namespace {

// A log feed as the kiosk sends it: an array of objects with an integer
// "EntityID", an integer "ActionType" and a string "CreatedOn".
std::optional<QJsonArray> parseLogFeed(const std::string& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    const QJsonArray records = document.array();
    for (const QJsonValue& value : records) {
        if (!value.isObject()) {
            return std::nullopt;
        }
        const QJsonObject record = value.toObject();
        const QJsonValue entity = record.value(QStringLiteral("EntityID"));
        const QJsonValue action = record.value(QStringLiteral("ActionType"));
        const bool integral = entity.isDouble() && action.isDouble() &&
                              std::trunc(entity.toDouble()) == entity.toDouble() &&
                              std::trunc(action.toDouble()) == action.toDouble();
        if (!integral || !record.value(QStringLiteral("CreatedOn")).isString()) {
            return std::nullopt;
        }
    }
    return records;
}

}  // namespace

ReferenceService::ReferenceService(ServiceOptions options)
    : options_(std::move(options)), server_(std::make_unique<httplib::Server>()), store_(std::make_unique<Store>())
{
}

ReferenceService::~ReferenceService()
{
    stop();
}

QString ReferenceService::tokenFingerprint(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

int ReferenceService::bind(QString& error)
{
    if (!store_->open(options_.store, error)) {
        return -1;
    }
    installRoutes();
    const int port = options_.port == 0 ? server_->bind_to_any_port(options_.host)
                                        : (server_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
    if (port < 0) {
        error = QStringLiteral("cannot listen on %1:%2").arg(QString::fromStdString(options_.host)).arg(options_.port);
    }
    return port;
}

void ReferenceService::listen()
{
    server_->listen_after_bind();
}

void ReferenceService::stop()
{
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    server_->stop();
}

void ReferenceService::installRoutes()
{
    httplib::Server& server = *server_;
    server.set_payload_max_length(16 * 1024 * 1024);
    // One request per connection: a stop then never waits for an idle
    // kept-alive connection to time out.
    server.set_keep_alive_max_count(1);
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::fprintf(stderr, "%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
    });

    // The faults that every answer can show. True when the answer is made.
    auto misbehave = [this](httplib::Response& res) {
        if (options_.faults.contains(Fault::Slow)) {
            std::unique_lock lock(stopMutex_);
            stopped_.wait_for(lock, std::chrono::milliseconds(options_.delayMs), [this] { return stopping_; });
        }
        if (options_.faults.contains(Fault::Drop)) {
            // Announces a body and ends the connection before any of it.
            res.set_content_provider(
                4096, "application/octet-stream",
                [](size_t, size_t, httplib::DataSink&) { return false; });
            return true;
        }
        if (options_.faults.contains(Fault::Status500)) {
            res.status = 500;
            res.set_content(kErrorPage, "text/html; charset=utf-8");
            return true;
        }
        return false;
    };

    // The fingerprint of an accepted token; none (and a 401) otherwise.
    auto authorised = [this](const httplib::Request& req, httplib::Response& res) -> std::optional<QString> {
        const QByteArray sent = QByteArray::fromStdString(req.get_header_value("Token"));
        if (req.has_header("Token")) {
            for (const QString& token : std::as_const(options_.tokens)) {
                if (sameToken(sent, token.toUtf8())) {
                    return tokenFingerprint(token);
                }
            }
        }
        answerText(res, 401, "a valid Token header is required");
        return std::nullopt;
    };

    // The catalogue to serve: the file named, or the newest of the folder.
    auto currentCatalogue = [this]() -> std::optional<std::pair<QString, std::optional<double>>> {
        const QFileInfo info(options_.catalogue);
        if (options_.catalogue.isEmpty() || !info.exists()) {
            return std::nullopt;
        }
        if (info.isFile()) {
            return std::make_pair(info.absoluteFilePath(), lastUpdateOf(info.absoluteFilePath()));
        }
        std::optional<std::pair<QString, std::optional<double>>> newest;
        const QFileInfoList files = QDir(info.absoluteFilePath()).entryInfoList({QStringLiteral("*.sqlite")}, QDir::Files);
        for (const QFileInfo& file : files) {
            const std::optional<double> updated = lastUpdateOf(file.absoluteFilePath());
            if (!updated) {
                continue;
            }
            if (!newest || *updated > newest->second.value_or(0)) {
                newest = std::make_pair(file.absoluteFilePath(), updated);
            }
        }
        return newest;
    };

    server.Get("/api/DeviceServices/CatalogueInfo", [=, this](const httplib::Request& req, httplib::Response& res) {
        if (misbehave(res) || !authorised(req, res)) {
            return;
        }
        const auto catalogue = currentCatalogue();
        if (!catalogue) {
            answerText(res, 404, "no catalogue");
            return;
        }
        QJsonObject answer;
        answer.insert(QStringLiteral("last_update"),
                      catalogue->second ? QJsonValue(*catalogue->second) : QJsonValue(QJsonValue::Null));
        res.set_content(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString(), "application/json");
    });

    server.Get("/api/DeviceServices/DownloadSqlite", [=, this](const httplib::Request& req, httplib::Response& res) {
        if (misbehave(res) || !authorised(req, res)) {
            return;
        }
        if (options_.faults.contains(Fault::HtmlCatalogue)) {
            res.set_content(kErrorPage, "text/html; charset=utf-8");
            return;
        }
        const auto catalogue = currentCatalogue();
        QFile file(catalogue ? catalogue->first : QString());
        if (!catalogue || !file.open(QIODevice::ReadOnly)) {
            answerText(res, 404, "no catalogue");
            return;
        }
        res.set_content(file.readAll().toStdString(), "application/x-sqlite3");
    });

    server.Post("/api/DeviceServices/UploadLogFeed", [=, this](const httplib::Request& req, httplib::Response& res) {
        if (misbehave(res)) {
            return;
        }
        const std::optional<QString> fingerprint = authorised(req, res);
        if (!fingerprint) {
            return;
        }
        const std::optional<QJsonArray> records = parseLogFeed(req.body);
        if (!records) {
            answerText(res, 400, "the body is not a JSON array of log records");
            return;
        }
        if (!store_->insert(*fingerprint, *records)) {
            answerText(res, 500, "the records could not be kept");
            return;
        }
        answerText(res, 200, "accepted " + std::to_string(records->size()) + " records");
    });

    server.Get(R"(/(md|lg)/(.+))", [=, this](const httplib::Request& req, httplib::Response& res) {
        if (misbehave(res)) {
            return;
        }
        const std::string size = req.matches[1];
        const std::string name = req.matches[2];
        if (!isBareName(name)) {
            answerText(res, 404, "no such picture");
            return;
        }
        if (options_.faults.contains(Fault::NotPicture)) {
            res.set_content("this is not a picture\n", "image/jpeg");
            return;
        }
        const QString fileName = QString::fromStdString(name);
        if (!options_.pictures.isEmpty()) {
            const QDir folder(options_.pictures);
            QString path = folder.filePath(QString::fromStdString(size) + QLatin1Char('/') + fileName);
            if (!QFileInfo(path).isFile()) {
                path = folder.filePath(fileName);
            }
            QFile file(path);
            if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
                res.set_content(file.readAll().toStdString(), contentTypeFor(fileName));
                return;
            }
        }
        // The sample catalogue's pictures are rendered on request.
        const auto catalogue = currentCatalogue();
        const QString source = catalogue ? catalogue->first : options_.bundledCatalogue;
        const QByteArray rendered =
            source.isEmpty() ? QByteArray() : sample::renderProductPicture(source, fileName);
        if (rendered.isEmpty()) {
            answerText(res, 404, "no such picture");
            return;
        }
        res.set_content(rendered.toStdString(), "image/jpeg");
    });
}

}  // namespace kivo::service
