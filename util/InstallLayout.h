#pragma once

#include <QString>

namespace kivo {

// Where the programs find their files without being told: the bundle is the
// "resources" folder beside the program in a build tree, and the share folder
// of the installation the program belongs to once installed
// (<prefix>/bin/../share/kivo). The installed configuration folder is fixed at
// build time and can be overridden at run time.
class InstallLayout {
public:
    // The bundle folder for a program in `programDir`: "resources" beside it
    // when that folder exists, else the installed share folder when that
    // exists, else "resources" beside it (so a missing bundle is reported
    // under the name a developer expects).
    static QString bundleForProgramIn(const QString& programDir);

    // The folder of the retailer's configuration overlay: the
    // KIVO_CONFIG_DIR environment variable when set, else the folder chosen at
    // build time ("/etc/kivo" by default).
    static QString configurationDirectory();
};

}  // namespace kivo
