#pragma once

#include "platform/core/HttpClient.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kivo {

// Fetches a catalogue file and hands it to DatabaseHelper for checking and
// installation. The body streams to the file as it arrives, never whole into
// memory, and may not exceed downloadBound(): what the disk can hold beside
// the install copy, and never more than maxCatalogueBytes(). It may come
// compressed (zstd or gzip, decoded on the way) and a transfer that breaks
// goes on where it stopped (Resume::FromBreak). Made fresh for each use and
// not kept: the transfer holds what it needs.
class DownloadAgent {
public:
    using Completion = std::function<void(const std::optional<HttpError>& error)>;

    // `configuration` holds the values that name the service and bound a
    // download ("catalogue_download_limit").
    explicit DownloadAgent(const QVariantMap& configuration);

    // The hard bound on a download, in bytes: the configured
    // catalogue_download_limit when it is a positive number, else 8 GiB,
    // far above any real catalogue (300,000 fragrances take about 250 MB).
    // It only stops a runaway answer; the disk's free space is what bounds a
    // download (downloadBound).
    qint64 maxCatalogueBytes() const { return maxBytes_; }
    // The most a download may write when `freeBytes` are free in the
    // documents folder: the file and its install copy (the same size again)
    // must both fit, with kSpareBytes left for the kiosk's logs and pictures;
    // and never more than maxCatalogueBytes(). Zero when nothing fits.
    qint64 downloadBound(qint64 freeBytes) const;
    // Whether a download that has written `writtenBytes` still fits while
    // `freeBytes` are free: the same bound, with what it wrote counted as
    // free, so that whatever else fills the disk meanwhile (pictures, logs)
    // is noticed while there is still room for the install copy.
    bool stillFits(qint64 writtenBytes, qint64 freeBytes) const;
    static constexpr qint64 kSpareBytes = qint64(64) << 20;

    // Hands the downloaded catalogue at `path` to replaceDatabase(); when it
    // is installed, logs its size, date and `elapsedMs` at info level and
    // removes the file. Whether it was installed.
    static bool installDownloaded(const QString& path, qint64 elapsedMs);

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

private:
    qint64 maxBytes_;
};

}  // namespace kivo
