/*
 * Turns the findings of one configuration reading into printed lines and an exit status.
 */
#include "shell/ConfigCheckCommand.h"

#include "platform/core/Configuration.h"

namespace kivo {

int ConfigCheckCommand::run(std::FILE* out)
{
    const Configuration::Reading reading = Configuration::read();
    for (const ConfigurationFinding& finding : reading.findings) {
        std::fprintf(out, "%s\n", qUtf8Printable(finding.text()));
    }
    const QString overlay = Configuration::overlayPath();
    // A reading without an overlay can still have no findings; the summary then says that none is
    // at the expected path, and otherwise names the overlay that was read.
    if (reading.findings.isEmpty()) {
        std::fprintf(out, "configuration is clean (%s)\n",
                     qUtf8Printable(reading.overlay == Configuration::Overlay::None
                                        ? QStringLiteral("no overlay at %1").arg(overlay)
                                        : overlay));
        return 0;
    }
    std::fprintf(out, "%lld problem(s) in the configuration\n", static_cast<long long>(reading.findings.size()));
    return 1;
}

}  // namespace kivo
