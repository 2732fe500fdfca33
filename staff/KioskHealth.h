#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <cstdio>

namespace kivo {

// What the kiosk can tell of its own health, gathered in one place for the
// staff panel and `kivo --status`: the version, the installed catalogue's date
// and stocked fragrances, pictures still missing, finished day files waiting,
// the last upload, how the catalogue service and the image server answered at
// the last try, and whether the configuration could be read.
//
// Threads: the main thread (it reads the catalogue through the store).
class KioskHealth {
public:
    // Whether the catalogue may be opened to count it: the running kiosk
    // opens (and installs) it anyway; `--status` must never install one.
    enum class Catalogue { Open, OnlyIfInstalled };

    struct Figures {
        QString version;
        bool catalogueInstalled = false;
        QString catalogueDate;   // ISO 8601 UTC; empty when the catalogue has none
        int stockedFragrances = 0;
        int missingPictures = 0;
        int waitingDayFiles = 0;
        QVariantMap lastUpload;  // LogManager::lastUpload()
    };

    // The figures; `configuration` (the kiosk's values) says where pictures
    // are kept.
    static Figures gather(Catalogue catalogue, const QVariantMap& configuration);
    // The figures, the peers' last answers and the configuration as one JSON
    // object, with "healthy" and the "problems" that make it unhealthy.
    static QJsonObject status(const Figures& figures);

    // `kivo --status`: prints status() as one line; 0 when healthy, 1 when not.
    static int runStatus(std::FILE* out);
};

}  // namespace kivo
