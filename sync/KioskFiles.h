#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace kivo {

// The one list of the files the kiosk keeps in its documents folder:
// settings, secrets, queues, the catalogue and its companions, day files,
// analytics. The picture store stores downloaded pictures in the same folder
// (where existing installs have them), so it refuses every name on this list:
// a catalogue cannot name a picture after one of them and have it replace a
// file of the kiosk's. A file the kiosk starts to keep there is added here.
class KioskFiles {
public:
    struct Entry {
        const char* what;  // what the file is, for messages and tests
        QString example;   // a name of such a file; empty where the configuration chooses it
        // Whether `fileName` is such a file, by the kiosk's own names and
        // the names `configuration` chooses.
        std::function<bool(const QString& fileName, const QVariantMap& configuration)> matches;
    };

    static const QList<Entry>& all();
    // True for a name that one of the entries matches under `configuration`.
    static bool isOwned(const QString& fileName, const QVariantMap& configuration);
};

}  // namespace kivo
