#pragma once

#include "platform/core/HttpClient.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kivo {

// How the catalogue service and the image server answered at the last try,
// kept in "last-contact.json" in the documents folder so that `kivo --status`
// can tell it from another process. A try is noted as it completes; the
// file is rewritten when a peer's outcome changes, and otherwise at most once
// a minute.
//
// Ownership: one process-wide record in memory, guarded by its own lock.
// Threads: any thread (completions run on the HTTP client's worker).
class LastContact {
public:
    enum class Peer { CatalogueService, ImageServer };

    struct Outcome {
        bool answered = false;  // an HTTP answer arrived at all
        int status = 0;         // its status; 0 without an answer
        QString error;          // the transport failure, without an answer
        QDateTime at;           // UTC
        // A 2xx answer: the peer serves what it is asked for.
        bool ok() const { return answered && status >= 200 && status < 300; }
    };

    static void note(Peer peer, const HttpResponse& response);
    // The last try's outcome, from this process or from the file.
    static std::optional<Outcome> last(Peer peer);
    static QString filePath();
    // Forgets the process's record (the file stays); for tests.
    static void reset();
};

}  // namespace kivo
