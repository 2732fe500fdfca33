#pragma once

#include "platform/core/HttpClient.h"
#include "store/Records.h"

#include <QImage>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <mutex>

namespace kivo {

// Posted, with no object, each time the picture queue is found empty.
inline const QString kImageManagerQueueComplete = QStringLiteral("kImageManagerQueueComplete");

// The product pictures: built into the bundle ("fragrance images/<name>.jpg")
// or fetched from the image server named by "image_location" and kept in the
// documents folder under their exact file names. Downloads run as one serial
// chain: each transfer is started from the end of the one before, until the
// queue is empty.
//
// Picture names come from a downloaded catalogue. A name that could lead out
// of the picture folder (a path separator, "..", a NUL), and a name that is
// one of the kiosk's own files in the documents folder (the catalogue and its
// temporary and journal files, the downloaded catalogue, day files, the
// settings, the analytics file), is never requested, written or read, and is
// logged. A fragrance without a file name is skipped, and without
// "image_location" nothing is queued.
//
// Each picture is asked for once per run: a picture that is queued or being
// fetched by any store of the process is not queued again, nor one whose
// download failed earlier in this run (the next start tries it again). Only an
// answer with a success status whose body decodes as a picture is stored.
//
// The log gets one summary line each time a chain ends (pictures fetched,
// failed, the first reason); the line of each picture is at debug level.
//
// Threads: any thread. The queue, the downloading flag and currentItem are
// guarded by the store's own lock; loading a picture reads only files.
//
// Ownership: held by shared pointer; a running chain keeps its store alive.
// sharedInstance() lives for the whole process; create() makes a separate
// store with its own queue (the first catalogue installation uses one).
class ImageManager : public std::enable_shared_from_this<ImageManager> {
public:
    // The process's long-lived store, made at first use over the process's
    // reading of the configuration (Configuration::shared()).
    static std::shared_ptr<ImageManager> sharedInstance();
    // A store of its own, whose image server is the "image_location" of
    // `configuration`.
    static std::shared_ptr<ImageManager> create(QVariantMap configuration);

    // The missing-picture pass for installing the bundled catalogue
    // (DatabaseHelper::setInstallPass): each call starts a new store's
    // downloadMissingImages(), over `configuration`, on a thread of its own,
    // so the installation does not wait for it.
    static std::function<void()> backgroundMissingImagePass(QVariantMap configuration);

    // Waits (bounded) until no pass started by that one runs; true when none
    // does.
    static bool waitForMissingImagePasses(int timeoutMs);

    // While held, a pass over missing pictures waits at its start (for ten
    // seconds at most, and never once a PassStop lives). The kiosk holds the
    // passes while it brings up its first screen, so that the walk over the
    // catalogue and the first downloads do not slow its start. Passes run on
    // background threads; nothing on the main thread runs one while held.
    static void holdMissingImagePasses();
    static void releaseMissingImagePasses();

    // While one of these lives, every pass over missing pictures stops at the
    // next fragrance, and passes started meanwhile do nothing. The program's
    // exit holds one while it waits for the passes, before the HTTP client
    // shuts down.
    class PassStop {
    public:
        PassStop();
        ~PassStop();
        PassStop(const PassStop&) = delete;
        PassStop& operator=(const PassStop&) = delete;
    };

    bool fragranceMediumImageAvailable(const Fragrance& fragrance) const;
    bool fragranceLargeImageAvailable(const Fragrance& fragrance) const;
    // The built-in large picture when it decodes, else the downloaded one,
    // else a null image. Never starts a download.
    QImage largeImageforFragrance(const Fragrance& fragrance) const;

    void downloadMediumImageForFragrance(const Fragrance& fragrance);
    void downloadLargeImageForFragrance(const Fragrance& fragrance);
    // Starts the next queued download, or ends the chain when the queue is empty.
    void downloadNextImage();
    // Queues every picture of the catalogue's fragrances that is not at hand.
    void downloadMissingImages();

    // The image server address: "image_location" followed by "md/" or "lg/"
    // and the percent-encoded file name; null when no image server is set.
    QString mediumImageUrl(const QString& fileName) const;
    QString largeImageUrl(const QString& fileName) const;
    // A file name as it goes into an image address: letters, digits and
    // "@-._~!$&'()*+,;=:/?" stay, every other UTF-8 byte becomes %XX.
    static QString percentEncoded(const QString& fileName);
    // True for a bare file name that stays inside its folder.
    static bool isSafeFileName(const QString& fileName);
    // True for a downloaded picture that can be shown: a non-empty file whose
    // header reads as a picture. An empty or undecodable file counts as
    // missing, so the next pass fetches it again.
    static bool isUsablePicture(const QString& path);
    // True for a name that the kiosk uses for a file of its own in the
    // documents folder (KioskFiles, under this store's configuration), or
    // that such a file's temporary or journal file has.
    bool isKioskFileName(const QString& fileName) const;

    // For tests and diagnostics.
    bool isDownloading() const;
    QString currentItem() const;
    int queuedCount() const;
    QString cacheDirectory() const { return cacheDirectory_; }

private:
    explicit ImageManager(QVariantMap configuration);
    enum class Size { Medium, Large };
    void queue(const QString& fileName, Size size);
    QString builtInPath(const QString& fileName) const;
    QString downloadedPath(const QString& fileName) const;
    bool available(const QString& fileName) const;
    void finished(const QString& fileName, const HttpResponse& response);
    void failed(const QString& fileName, const QString& reason);
    void logSummaryLocked();

    mutable std::mutex mutex_;
    QMap<QString, QString> downloadQueue_;
    bool downloading_ = false;
    QString currentItem_;
    bool warnedNoServer_ = false;
    // What the chain under way has done, for its summary line.
    int fetched_ = 0;
    int failed_ = 0;
    QString firstFailure_;

    const QString cacheDirectory_;
    const QVariantMap config_;
};

}  // namespace kivo
