#pragma once

#include <QString>

namespace kivo {

// The documents folder: the catalogue, the downloaded catalogue, the day logs,
// downloaded pictures and the user defaults live here. Resolved as: the folder
// set with setPath() (the --data-dir option), else the KIVO_DATA_DIR
// environment variable, else the platform's application-data folder. The
// folder is created when first resolved, readable by its owner only.
class Documents {
public:
    static QString path();
    static QString filePath(const QString& name);
    static void setPath(const QString& path);
};

}  // namespace kivo
