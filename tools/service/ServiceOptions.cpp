/*
 * Turns the command line into a ServiceOptions and holds the usage text that describes it.
 * parseOptions() gives tools::readOptionPairs() a callback that stores one option and its value;
 * the server's limits go on to takeLimit() and fault names to faultNamed(). A refused value makes
 * the callback return false with error set. Options are stored as they are read, so after a
 * failure the struct may be half filled and should not be used.
 */
#include "tools/service/ServiceOptions.h"

#include "tools/common/CommandLine.h"

#include <chrono>
#include <optional>

namespace kivo::service {

namespace {

// Matches the exact lower-case names that usage() lists, so a new fault needs a line in both
// places. An unknown or empty name gives nullopt, which parseOptions() turns into an error.
std::optional<Fault> faultNamed(const QString& name)
{
    if (name == QLatin1String("status500")) return Fault::Status500;
    if (name == QLatin1String("drop")) return Fault::Drop;
    if (name == QLatin1String("slow")) return Fault::Slow;
    if (name == QLatin1String("html-catalogue")) return Fault::HtmlCatalogue;
    if (name == QLatin1String("not-picture")) return Fault::NotPicture;
    if (name == QLatin1String("cut")) return Fault::Cut;
    return std::nullopt;
}

// One of the server's limits: a positive number (at most 1024 workers).
bool takeLimit(const QString& arg, const QString& value, ServerLimits& limits, QString& error)
{
    bool ok = false;
    // toLongLong clears ok for empty text, letters and numbers that do not fit, so these are
    // refused along with 0 and negatives. limits stays untouched until the value has passed, and
    // the bound of 1024 also makes the cast to int below exact.
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number < 1 || (arg == QLatin1String("--workers") && number > 1024)) {
        error = QStringLiteral("%1 takes a positive number").arg(arg);
        return false;
    }
    if (arg == QLatin1String("--workers")) {
        limits.workers = static_cast<int>(number);
    } else if (arg == QLatin1String("--max-connections")) {
        limits.maxConnections = static_cast<std::size_t>(number);
    } else if (arg == QLatin1String("--header-timeout")) {
        limits.headerTimeout = std::chrono::milliseconds(number);
    } else if (arg == QLatin1String("--body-timeout")) {
        limits.bodyTimeout = std::chrono::milliseconds(number);
    } else {
        // Takes whatever name is left, which is --max-body as long as parseOptions() lets only the
        // five limits through. A further limit needs its own branch above, or its number would
        // become the body bound.
        limits.maxBodyBytes = static_cast<std::size_t>(number);
    }
    return true;
}

}  // namespace

QString usage()
{
    // The limits' defaults are written out by hand and must follow ServerLimits: 16 workers, 1024
    // connections, 10000 and 60000 ms, and 16777216 bytes, which is 16 * 1024 * 1024. The
    // header-size bound and the write time-out have no option.
    return QStringLiteral(
        "usage: kivo-service [--host 127.0.0.1] [--port PORT] [--catalogue FILE|DIR] [--pictures DIR]\n"
        "                    [--store FILE] [--token TOKEN]... [--token-file FILE] [--operator-token-file FILE]\n"
        "                    [--fault status500|drop|slow|html-catalogue|not-picture|cut]... [--delay MS]\n"
        "                    [--cut-at PERCENT]\n"
        "                    [--workers N] [--max-connections N] [--header-timeout MS] [--body-timeout MS]\n"
        "                    [--max-body BYTES]\n"
        "  --host HOST        address to listen on (default 127.0.0.1, loopback only)\n"
        "  --port PORT        port to listen on (default 8080; 0 picks a free one)\n"
        "  --catalogue PATH   the catalogue file to serve, or a folder whose newest catalogue is served\n"
        "  --pictures DIR     the pictures, as DIR/md/NAME and DIR/lg/NAME, or DIR/NAME for both sizes;\n"
        "                     others are rendered from the sample catalogue (served, else the bundled one)\n"
        "  --store STORE      where uploaded log records are kept: a SQLite file (default\n"
        "                     kivo-service-log.sqlite) or a PostgreSQL connection string\n"
        "                     (postgresql://... or \"host=... dbname=...\")\n"
        "  --token TOKEN      an accepted \"Token\" header value; repeatable\n"
        "  --token-file FILE  accepted tokens, one a line (keeps them out of the process list)\n"
        "  --operator-token-file FILE  tokens that open the fleet page /fleet, one a line\n"
        "  --fault NAME       misbehave for tests and demos; repeatable\n"
        "  --delay MS         how long the slow fault waits (default 3000)\n"
        "  --cut-at PERCENT   where the cut fault breaks a whole download (default 50)\n"
        "  --workers N        requests answered side by side (default 16)\n"
        "  --max-connections N  open connections beyond which new ones are answered 503 (default 1024)\n"
        "  --header-timeout MS  time a client has to send its request head (default 10000)\n"
        "  --body-timeout MS  time a client has to send its body after the head (default 60000)\n"
        "  --max-body BYTES   largest request body; larger ones are answered 413 (default 16777216)\n"
        "Prints \"kivo-service listening on http://HOST:PORT\" once it accepts connections; stops on SIGTERM.\n");
}

// An option with a single value overwrites what an earlier one stored, while --token and --fault
// add to what is there.
bool parseOptions(const QStringList& arguments, ServiceOptions& options, QString& error, bool& help)
{
    return tools::readOptionPairs(arguments, error, help, [&](const QString& arg, const QString& value) {
        if (arg == QLatin1String("--host")) {
            options.host = value.toStdString();
        } else if (arg == QLatin1String("--port")) {
            bool ok = false;
            const int port = value.toInt(&ok);
            // 0 is allowed because ServiceHttpServer::bind() lets the system pick a port for it;
            // 65536 is refused, as a port has 16 bits.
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
            // ServiceRequest::header() gives an empty string for a missing header, so an empty
            // token would look the same as no token at all.
            if (value.isEmpty()) {
                error = QStringLiteral("--token takes a non-empty value");
                return false;
            }
            options.tokens.append(value);
        } else if (arg == QLatin1String("--token-file")) {
            // Works on the same list that --token fills, so the two can be combined; the
            // operators' tokens below have a list of their own.
            return tools::readTokenFile(value, options.tokens, error);
        } else if (arg == QLatin1String("--operator-token-file")) {
            return tools::readTokenFile(value, options.operatorTokens, error);
        } else if (arg == QLatin1String("--fault")) {
            const auto fault = faultNamed(value);
            if (!fault) {
                error = QStringLiteral("unknown fault %1").arg(value);
                return false;
            }
            options.faults.insert(*fault);
        } else if (arg == QLatin1String("--workers") || arg == QLatin1String("--max-connections") ||
                   arg == QLatin1String("--header-timeout") || arg == QLatin1String("--body-timeout") ||
                   arg == QLatin1String("--max-body")) {
            return takeLimit(arg, value, options.limits, error);
        } else if (arg == QLatin1String("--delay")) {
            bool ok = false;
            options.delayMs = value.toInt(&ok);
            if (!ok || options.delayMs < 0) {
                error = QStringLiteral("--delay takes a number of milliseconds");
                return false;
            }
        } else if (arg == QLatin1String("--cut-at")) {
            bool ok = false;
            options.cutPercent = value.toInt(&ok);
            // 99 is the most, because at 100 nothing would be left to cut off.
            if (!ok || options.cutPercent < 0 || options.cutPercent > 99) {
                error = QStringLiteral("--cut-at takes a percentage from 0 to 99");
                return false;
            }
        } else {
            // An option listed in usage() but without a branch above also ends here, so the two
            // must change together.
            error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        }
        return true;
    });
}

}  // namespace kivo::service
