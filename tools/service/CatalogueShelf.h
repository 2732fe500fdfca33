#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace kivo::service {

// The catalogues the service serves: one file, or a folder of dated
// catalogue files of which the newest (by its own last-update date) is
// offered, looked for again at every request so that copying a newer file
// into the folder publishes it. The older files of the folder are what
// kiosks may still have installed: from each of them the shelf offers a
// delta to the newest (see CatalogueDelta), made on the first request and
// kept while both files stay as they are, with the newest's content digest.
//
// Ownership: owns its caches; the files belong to the retailer.
// Threads: any thread; one lock guards the caches, and a delta or digest is
// made under it, so two kiosks asking for the same one at once make it once.
class CatalogueShelf {
public:
    struct Catalogue {
        QString path;
        std::optional<double> lastUpdate;  // seconds since 1970
        qint64 size = 0;
    };
    struct Delta {
        QByteArray patchset;
        QString digest;  // the newest catalogue's content digest
    };

    explicit CatalogueShelf(QString fileOrFolder);

    // The catalogue to offer; none when there is no readable one.
    std::optional<Catalogue> newest();
    // The delta from the catalogue whose date, in whole milliseconds as a
    // kiosk keeps it, is `fromMs`, to the newest. None when the shelf has no
    // such file, it is the newest itself, or no delta can be made between
    // them (the reason is logged once).
    std::shared_ptr<const Delta> deltaFrom(qint64 fromMs);

    // A date as a kiosk keeps it: milliseconds, cut.
    static qint64 kioskMilliseconds(double seconds);

private:
    struct Stamp {
        qint64 size = 0;
        qint64 modified = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Dated {
        Stamp stamp;
        std::optional<double> lastUpdate;
    };
    struct MadeDelta {
        Stamp from;
        Stamp to;
        std::shared_ptr<const Delta> delta;  // null: none can be made
    };

    // The date of the catalogue at `path`, read once per version of the file.
    std::optional<double> lastUpdateLocked(const QString& path, const Stamp& stamp);
    static Stamp stampOf(const QString& path);

    const QString fileOrFolder_;
    std::mutex mutex_;
    std::map<QString, Dated> dates_;
    std::map<std::pair<QString, QString>, MadeDelta> deltas_;
};

}  // namespace kivo::service
