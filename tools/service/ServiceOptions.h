#pragma once

#include "tools/service/ServiceHttpServer.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <string>

namespace kivo::service {

// Ways the service can be told to misbehave, for tests and demos.
enum class Fault {
    Status500,      // every answer is a 500 with an HTML error page
    Drop,           // the connection is dropped in the middle of every answer
    Slow,           // every answer waits delayMs first
    HtmlCatalogue,  // the catalogue download answers 200 with an HTML page
    NotPicture,     // pictures answer 200 with a body that is not a picture
    Cut,            // whole catalogue and delta downloads break after cutPercent of their body
};

struct ServiceOptions {
    std::string host = "127.0.0.1";
    int port = 8080;
    // A catalogue file, or a folder whose newest catalogue (by its last
    // update) is served; empty serves none.
    QString catalogue;
    // The pictures: <pictures>/md/<name> and <pictures>/lg/<name>, else
    // <pictures>/<name> for both sizes. A picture not found there is rendered
    // from the sample catalogue that names it: the served catalogue, else
    // `bundledCatalogue`.
    QString pictures;
    // The kiosk's bundled catalogue beside the program, whose pictures are
    // rendered when no catalogue is served.
    QString bundledCatalogue;
    // Where the uploaded log records are kept: a SQLite file, or a
    // PostgreSQL connection string (see LogStore).
    QString store = QStringLiteral("kivo-service-log.sqlite");
    // Accepted values of the "Token" header; with none, every request to the
    // service's interface is refused.
    QStringList tokens;
    // Accepted operator tokens for the fleet page (as the password of HTTP
    // basic authentication, or the "Token" header); with none, the page is
    // refused. Kiosk tokens do not open it.
    QStringList operatorTokens;
    QSet<Fault> faults;
    int delayMs = 3000;
    int cutPercent = 50;
    // What one client may cost: connections, workers, time-outs, body bound.
    ServerLimits limits;
};

// Parses the command line (arguments after the program name). False with
// `error` set on a bad option; `help` set for --help.
bool parseOptions(const QStringList& arguments, ServiceOptions& options, QString& error, bool& help);
QString usage();

}  // namespace kivo::service
