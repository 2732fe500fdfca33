#pragma once

#include "tools/service/LogStore.h"

#include <QDateTime>
#include <QList>

#include <optional>
#include <string>

namespace kivo::service {

// The fleet page for the retailer's IT: every kiosk that reported or
// uploaded, the kiosks silent longest first, and the fleet's totals. Plain
// HTML and CSS, no script; on a narrow screen (a phone) each kiosk becomes a
// block of labelled lines instead of a table row. Every text a kiosk sent
// (its name and version) is HTML-escaped.
class FleetPage {
public:
    // A kiosk that has not been heard of for longer than this counts as silent.
    static constexpr qint64 kSilentAfterSeconds = 24 * 3600;

    // The page for `kiosks` at `now`, against the newest catalogue's date
    // (none when no catalogue is served: then no kiosk counts as behind).
    static std::string render(QList<KioskStatus> kiosks, std::optional<qint64> newestCatalogueMs,
                              const QDateTime& now);

    // The latest of a kiosk's report and upload; null when neither.
    static QDateTime lastContact(const KioskStatus& kiosk);
};

}  // namespace kivo::service
