#pragma once

#include "platform/core/HttpClient.h"

#include <QString>

#include <functional>
#include <optional>

namespace kivo {

// Fetches a catalogue file and hands it to DatabaseHelper for checking and
// installation. The body streams to the file as it arrives, never whole into
// memory, and may not exceed maxCatalogueBytes(). Made fresh for each use and
// not kept: the transfer holds what it needs.
class DownloadAgent {
public:
    using Completion = std::function<void(const std::optional<HttpError>& error)>;

    // The bound on a download, in bytes: the configured
    // catalogue_download_limit when it is a positive number, else 20
    // times the bundled catalogue's size and at least 64 MiB.
    static qint64 maxCatalogueBytes();

    // GETs `url` with the stored "Token" header, shows the network-activity
    // indicator while the transfer runs, and when it ends (on the HTTP
    // client's thread):
    // - on a transport failure calls `completion` with that error, writing
    //   nothing;
    // - otherwise, whatever the status, the body has been written atomically
    //   to the documents folder as `fileName`; calls replaceDatabase() with
    //   it and calls `completion` with no error. An installed catalogue is
    //   logged at info level (size, date, time taken) and its downloaded file
    //   removed; a refused one is removed by replaceDatabase(). When the file cannot be
    //   written, or the answer is longer than the bound, the completion gets
    //   an error instead, nothing is installed and an older file of that name
    //   stays as it was (it is never installed in the new one's place).
    // Returns at once.
    void download(const QString& url, const QString& fileName, Completion completion);
};

}  // namespace kivo
