/*
 * Turns the program's argument list into one set of options, or into an error line for the user. A
 * single pass from left to right handles the arguments, and an option with a value takes the next
 * argument too. Options that choose a mode are counted on the way, and conflicts are judged after
 * the pass, so their order does not matter. A new mode option needs a row in the table, while the
 * usage text and the exclusion message are written out by hand and have to be kept in step.
 */
#include "shell/KioskOptions.h"

#include <QRegularExpression>

namespace kivo {

namespace {

// The options that take no value and only choose what the program does; each
// excludes the others and --tour.
struct ModeOption {
    const char* name;
    KioskOptions::Mode mode;
};

constexpr ModeOption kModeOptions[] = {
    {"--set-token", KioskOptions::Mode::SetToken},
    {"--set-staff-pin", KioskOptions::Mode::SetStaffPin},
    {"--set-analytics-token", KioskOptions::Mode::SetAnalyticsToken},
    {"--set-smtp-password", KioskOptions::Mode::SetSmtpPassword},
    {"--drive", KioskOptions::Mode::Drive},
    {"--check-config", KioskOptions::Mode::CheckConfig},
    {"--status", KioskOptions::Mode::Status},
};

// Returns a pointer into the constant table, or null when `arg` is no mode option. The whole
// argument must match, case included: "--status=1" finds nothing.
const ModeOption* findModeOption(const QString& arg)
{
    for (const ModeOption& option : kModeOptions) {
        if (arg == QLatin1String(option.name)) {
            return &option;
        }
    }
    return nullptr;
}

}  // namespace

QString KioskOptions::usage()
{
    return QStringLiteral(
        "Usage: kivo [options]\n"
        "  --data-dir DIR      documents folder (catalogue, logs, pictures, settings)\n"
        "  --bundle DIR        resource folder (configuration, strings, pictures, bundled catalogue)\n"
        "  --kiosk             full screen, no cursor\n"
        "  --size WxH          window size in points (default 1024x768)\n"
        "  --open-url URL      hand a product-code link to the running kiosk (or start with it)\n"
        "  --set-token         read the catalogue-service token from standard input, store it, exit\n"
        "  --set-staff-pin     read the staff PIN (4 to 12 digits) from standard input, store its hash, exit\n"
        "  --set-analytics-token  the same for the analytics (Matomo) server's token_auth\n"
        "  --set-smtp-password read the mail account's password from standard input, store it, exit\n"
        "  --check-config      check the configuration (bundle and overlay) as the kiosk reads it; print\n"
        "                      every problem with its file and line; exit 0 only when there is none\n"
        "  --status            print the kiosk's health as one JSON object; exit 0 only when healthy\n"
        "  --tour DIR          visit every screen, save a 1024 x 768 PNG of each in DIR, exit\n"
        "  --tour-wait         with --tour: at every screen in every language print a JSON line naming\n"
        "                      it and wait for a line on standard input (an outside client's look)\n"
        "  --drive             take commands on standard input, answer each with one JSON line\n"
        "  --help              this text\n");
}

// Fields are filled while the arguments are read, so after a false return `options` may hold part
// of the command line. `error` is set only on failure and is not cleared on success.
bool KioskOptions::parse(const QStringList& arguments, KioskOptions& options, QString& error)
{
    options = KioskOptions();
    int modes = 0;
    // Reads the argument after position `i` and moves `i` onto it, so that the loop's own step
    // goes past the value. A missing or empty value is an error; other text is taken as it stands,
    // even when it starts with dashes.
    auto valueOf = [&](int& i, const QString& name, QString& out) {
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
            error = QStringLiteral("%1 needs a value").arg(name);
            return false;
        }
        out = arguments.at(++i);
        return true;
    };

    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--data-dir")) {
            if (!valueOf(i, arg, options.dataDir)) {
                return false;
            }
        } else if (arg == QLatin1String("--bundle")) {
            if (!valueOf(i, arg, options.bundleDir)) {
                return false;
            }
        } else if (arg == QLatin1String("--kiosk")) {
            options.fullScreen = true;
        } else if (arg == QLatin1String("--size")) {
            QString text;
            if (!valueOf(i, arg, text)) {
                return false;
            }
            // At most five digits a side keeps both numbers well inside an int.
            static const QRegularExpression pattern(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$"));
            const auto match = pattern.match(text);
            // Text of the wrong form leaves 0 here and so fails the minimum below, which lets one
            // message serve both mistakes: "800" gives 0 and 0, while "300x900" matches but is too
            // narrow.
            const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
            const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
            if (width < 320 || height < 240) {
                error = QStringLiteral("--size wants WIDTHxHEIGHT of at least 320x240, such as 1024x768");
                return false;
            }
            options.size = QSize(width, height);
        } else if (arg == QLatin1String("--open-url")) {
            if (!valueOf(i, arg, options.openUrl)) {
                return false;
            }
        } else if (const ModeOption* modeOption = findModeOption(arg)) {
            options.mode = modeOption->mode;
            // Counts occurrences rather than different modes: "--status --status" makes 2, just as
            // "--status --drive" does.
            ++modes;
        } else if (arg == QLatin1String("--tour")) {
            if (!valueOf(i, arg, options.tourDir)) {
                return false;
            }
            options.mode = Mode::Tour;
            ++modes;
        } else if (arg == QLatin1String("--tour-wait")) {
            options.tourPace = TourPace::WaitAtEachScreen;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            // Help ends the parse at once, so later arguments are not looked at and the checks
            // after the loop are skipped. A mistake earlier on the line has already returned its
            // error.
            options.mode = Mode::Help;
            return true;
        } else {
            error = QStringLiteral("unknown option %1").arg(arg);
            return false;
        }
    }
    // Tested after the loop so that --tour-wait may stand before --tour. The mode is the last one
    // given: "--tour out --status --tour-wait" ends with Status and fails here, before the count
    // is looked at.
    if (options.tourPace == TourPace::WaitAtEachScreen && options.mode != Mode::Tour) {
        error = QStringLiteral("--tour-wait goes with --tour DIR");
        return false;
    }
    // Each mode option overwrites the one before it, so only the count still shows that there were
    // several.
    if (modes > 1) {
        error = QStringLiteral(
            "--set-token, --set-analytics-token, --set-staff-pin, --set-smtp-password, --check-config, --status, "
            "--tour and --drive exclude each other");
        return false;
    }
    return true;
}

}  // namespace kivo
