#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace kivo {

// The command line of the `kivo` program.
struct KioskOptions {
    enum class Mode {
        Run,       // the kiosk window
        SetToken,  // store the catalogue-service token read from standard input, then exit
        SetStaffPin,  // store the hash of the staff PIN read from standard input, then exit
        SetAnalyticsToken,  // the same for the analytics server's token
        SetSmtpPassword,  // store the mail account's password read from standard input, then exit
        CheckConfig,  // check the bundle's and the overlay's configuration, print every problem, exit
        Status,    // print the kiosk's health as one JSON object, exit
        Tour,      // visit every screen and save a PNG of each, then exit
        Drive,     // the kiosk, driven by commands on standard input
        Help,      // print the usage and exit
    };

    Mode mode = Mode::Run;
    QString dataDir;
    QString bundleDir;
    bool fullScreen = false;        // --kiosk: full screen, no cursor
    QSize size{1024, 768};          // --size WxH: the window in points
    QString openUrl;                // --open-url URL
    QString tourDir;                // --tour DIR
    // --tour-wait: the tour stops at every screen for an outside client.
    enum class TourPace { Straight, WaitAtEachScreen };
    TourPace tourPace = TourPace::Straight;

    // Parses the arguments (the program name first). On a mistake returns
    // false and sets `error` to a line for the user.
    static bool parse(const QStringList& arguments, KioskOptions& options, QString& error);
    static QString usage();
};

}  // namespace kivo
