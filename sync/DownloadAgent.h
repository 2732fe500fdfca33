#pragma once

#include "platform/core/HttpClient.h"

#include <QString>

#include <functional>
#include <optional>

namespace kivo {

// Fetches a catalogue file and hands it to DatabaseHelper for checking and
// installation. The body streams to the file as it arrives, never whole into
// memory, and may not exceed maxCatalogueBytes(). It may come compressed
// (zstd or gzip, decoded on the way) and a transfer that breaks goes on
// where it stopped (Resume::FromBreak). Made fresh for each use and
// not kept: the transfer holds what it needs.
class DownloadAgent {
public:
    using Completion = std::function<void(const std::optional<HttpError>& error)>;

    // The configuration key of the download's size bound, in bytes.
    static const QString kDownloadLimitKey;  // "catalogue_download_limit"
    // The bound: the configured value when it is a positive number, else 20
    // times the bundled catalogue's size and at least 64 MiB.
    static qint64 maxCatalogueBytes();

    // GETs `url` with the stored "Token" header, shows the network-activity
    // indicator while the transfer runs, and when it ends (on the HTTP
    // client's thread):
    // - on a transport failure calls `completion` with that error, writing
    //   nothing;
    // - otherwise, whatever the status, the body has been written atomically
    //   to the documents folder as `fileName`; calls replaceDatabase() with
    //   it and calls `completion` with no error. When the file cannot be
    //   written, or the answer is longer than the bound, the completion gets
    //   an error instead, nothing is installed and an older file of that name
    //   stays as it was (it is never installed in the new one's place).
    // Returns at once.
    void download(const QString& url, const QString& fileName, Completion completion);
};

}  // namespace kivo
