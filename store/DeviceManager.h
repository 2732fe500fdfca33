#pragma once

#include <QString>

#include <functional>

namespace kivo {

// The install flags and the catalogue-service token, kept in the user
// defaults. Stateless: every call reads or writes the store.
//
// The missing-picture pass that completeV3Update runs belongs to the image
// store, which sits above the catalogue store: the catalogue connection
// hands it in (DatabaseHelper::setInstallPass).
//
// When the settings file was unreadable (and moved aside), the flags read as
// set: losing the settings is not a first start.
class DeviceManager {
public:
    static const QString kDbUpdateKey;          // "db_update"
    static const QString kV3UpdateCompleteKey;  // "v3_update_complete"
    static const QString kTokenKey;             // "kivo_token"
    static const QString kDataUpdateKey;        // "data.update"

    // True while no value is stored under "db_update".
    static bool forceDBUpdate();
    // Stores "Done" under "db_update".
    static void forcedDBUpdateComplete();
    // True when any value is stored under "v3_update_complete".
    static bool isV3UpdateComplete();
    // Stores "done" under "v3_update_complete", then runs `missingImagePass`
    // (when given) on the calling thread.
    static void completeV3Update(const std::function<void()>& missingImagePass);
    // The token stored under "kivo_token"; a null string when none is stored.
    static QString getToken();
};

}  // namespace kivo
