#pragma once

#include "platform/core/HttpClient.h"

#include <QString>

#include <functional>
#include <optional>

namespace kivo {

// Fetches a catalogue file whole and hands it to DatabaseHelper for checking
// and installation. Made fresh for each use and not kept: the transfer holds
// what it needs.
class DownloadAgent {
public:
    using Completion = std::function<void(const std::optional<HttpError>& error)>;

    // GETs `url` with the stored "Token" header, shows the network-activity
    // indicator while the transfer runs, and when it ends (on the HTTP
    // client's thread):
    // - on a transport failure calls `completion` with that error, writing
    //   nothing;
    // - otherwise, whatever the status, writes the body atomically to the
    //   documents folder as `fileName`, calls replaceDatabase() with it, and
    //   calls `completion` with no error. When the file cannot be written the
    //   completion gets an error instead and nothing is installed, so an older
    //   file of that name is never installed in its place.
    // Returns at once.
    void download(const QString& url, const QString& fileName, Completion completion);
};

}  // namespace kivo
