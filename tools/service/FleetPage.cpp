/*
 * Builds the fleet page as one string from a list of kiosk states, the newest catalogue's date and
 * the current time. render() sorts the kiosks, then makes one pass that both writes the table rows
 * and adds up the totals, and finally puts the page together with the totals above the rows. The
 * small helpers return HTML fragments; text that came from a kiosk goes through escaped() before
 * it reaches them. The time is passed in, so one page uses the same moment throughout.
 */
#include "tools/service/FleetPage.h"

#include <QLocale>

#include <algorithm>

namespace kivo::service {

namespace {

// The class names here are the ones render() and whenCell() write, so a rename has to be made in
// both places. The narrow layout hides the table head and prints each cell's data-label in its
// place.
const char* const kStyle = R"(
:root { color-scheme: light; font-family: "DejaVu Sans", "Liberation Sans", sans-serif; }
body { margin: 0; padding: 16px; background: #f6f5f3; color: #222; }
h1 { font-size: 1.4rem; margin: 0 0 4px; }
.as-of { margin: 0 0 16px; color: #555; font-size: 0.9rem; }
.totals { display: flex; flex-wrap: wrap; gap: 8px; margin: 0 0 16px; padding: 0; }
.totals div { background: #fff; border: 1px solid #ddd; border-radius: 6px; padding: 8px 12px; min-width: 7rem; }
.totals dt { font-size: 0.8rem; color: #555; }
.totals dd { margin: 0; font-size: 1.3rem; font-weight: bold; }
table { border-collapse: collapse; width: 100%; background: #fff; font-size: 0.9rem; }
th, td { text-align: left; padding: 6px 8px; border-bottom: 1px solid #e4e4e4; vertical-align: top; }
th { background: #ecebe8; }
td.number { text-align: right; }
.fingerprint { font-family: "DejaVu Sans Mono", monospace; font-size: 0.8rem; color: #555; }
.ago { display: block; color: #666; font-size: 0.8rem; }
tr.silent td:first-child { border-left: 4px solid #b3261e; }
.state { font-weight: bold; }
.behind .state { color: #b3261e; }
.current .state { color: #2e7d32; }
@media (max-width: 700px) {
  body { padding: 8px; }
  table, tbody, tr, td { display: block; width: auto; }
  thead { display: none; }
  tr { margin: 0 0 8px; border: 1px solid #ddd; border-radius: 6px; background: #fff; }
  td { border: none; padding: 3px 8px; }
  td.number { text-align: left; }
  td::before { content: attr(data-label) ": "; font-weight: bold; color: #444; }
  tr.silent td:first-child { border-left: none; }
  tr.silent { border-left: 4px solid #b3261e; }
}
)";

// toHtmlEscaped() covers <, >, & and the double quote but leaves the apostrophe. That one is
// replaced afterwards; done first, the & of its entity would be escaped again.
std::string escaped(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;")).toStdString();
}

// The C locale keeps the text the same whatever language the server runs in.
std::string utcText(const QDateTime& time)
{
    return QLocale::c().toString(time.toUTC(), QStringLiteral("yyyy-MM-dd HH:mm 'UTC'")).toStdString();
}

// Whole units, cut: 3599 s gives "59 min ago" and 172799 s "47 h ago". Hours run up to two days,
// so "1 days ago" cannot appear.
std::string agoText(qint64 seconds)
{
    if (seconds < 60) return "just now";
    if (seconds < 3600) return std::to_string(seconds / 60) + " min ago";
    if (seconds < 2 * 86400) return std::to_string(seconds / 3600) + " h ago";
    return std::to_string(seconds / 86400) + " days ago";
}

// A time with how long ago it was, or a dash for never.
std::string whenCell(const QDateTime& time, const QDateTime& now)
{
    if (!time.isValid()) {
        return "never";
    }
    // A time ahead of `now`, as from clocks that disagree, is clamped to 0 and reads "just now"
    // instead of a negative age.
    return utcText(time) + "<span class=\"ago\">" + agoText(std::max<qint64>(0, time.secsTo(now))) + "</span>";
}

// `html` is inserted as it is, so callers escape their text first. `label` feeds the data-label
// attribute that the narrow layout shows.
std::string cell(const char* label, const std::string& html, const char* cls = nullptr)
{
    std::string out = "<td data-label=\"";
    out += label;
    out += '"';
    if (cls != nullptr) {
        out += " class=\"";
        out += cls;
        out += '"';
    }
    return out + ">" + html + "</td>";
}

// The id sits on the value itself, so a total can be found in the page without relying on its
// label.
std::string total(const char* id, const char* label, qint64 value)
{
    return std::string("<div><dt>") + label + "</dt><dd id=\"" + id + "\">" + std::to_string(value) + "</dd></div>";
}

}  // namespace

QDateTime FleetPage::lastContact(const KioskStatus& kiosk)
{
    // With one time missing the other is returned, so std::max compares two valid times. When both
    // are missing, the invalid lastUpload stands for "never".
    if (!kiosk.lastReport.isValid()) return kiosk.lastUpload;
    if (!kiosk.lastUpload.isValid()) return kiosk.lastReport;
    return std::max(kiosk.lastReport, kiosk.lastUpload);
}

// The list is taken by value because it is sorted here; the caller's order stays as it was.
std::string FleetPage::render(QList<KioskStatus> kiosks, std::optional<qint64> newestCatalogueMs,
                              const QDateTime& now)
{
    // Silent longest first; a kiosk never heard of at all (none should be) before every other.
    std::stable_sort(kiosks.begin(), kiosks.end(), [](const KioskStatus& a, const KioskStatus& b) {
        const QDateTime ta = lastContact(a);
        const QDateTime tb = lastContact(b);
        // Equal contact times fall back to name and then to token fingerprint, so kiosks do not
        // change places between two loads of the page.
        if (ta != tb) return !ta.isValid() || (tb.isValid() && ta < tb);
        if (a.name != b.name) return a.name < b.name;
        return a.tokenFingerprint < b.tokenFingerprint;
    });

    qint64 behind = 0;
    qint64 current = 0;
    qint64 silent = 0;
    qint64 uploads = 0;
    qint64 records = 0;
    // Collected apart from the page, since the totals printed above the table are known only after
    // the last row.
    std::string rows;
    for (const KioskStatus& kiosk : std::as_const(kiosks)) {
        const QDateTime contact = lastContact(kiosk);
        // Exactly 86400 s is not yet silent; 86401 s is. A contact in the future gives a negative
        // span and is not silent either.
        const bool isSilent = !contact.isValid() || contact.secsTo(now) > kSilentAfterSeconds;
        // Without both dates there is nothing to compare, and the kiosk counts neither as behind
        // nor as current. Those two totals can therefore add up to less than the number of kiosks.
        // A date later than the newest counts as current.
        const bool known = kiosk.catalogueMs && newestCatalogueMs;
        const bool isBehind = known && *kiosk.catalogueMs < *newestCatalogueMs;
        silent += isSilent ? 1 : 0;
        behind += isBehind ? 1 : 0;
        current += known && !isBehind ? 1 : 0;
        uploads += kiosk.uploads;
        records += kiosk.records;

        std::string catalogue = "not reported";
        if (kiosk.catalogueMs) {
            catalogue = utcText(QDateTime::fromMSecsSinceEpoch(*kiosk.catalogueMs, Qt::UTC));
            if (newestCatalogueMs) {
                catalogue += std::string(" <span class=\"state\">") + (isBehind ? "behind" : "up to date") + "</span>";
            }
        }
        // The two states are independent, so a row can carry "behind silent", "silent" alone, or
        // no class attribute at all.
        std::string classes = isBehind ? "behind" : (known ? "current" : "");
        if (isSilent) {
            classes += classes.empty() ? "silent" : " silent";
        }
        rows += "<tr" + (classes.empty() ? std::string() : " class=\"" + classes + "\"") + ">";
        rows += cell("Kiosk", kiosk.name.isEmpty() ? std::string("(no name)") : escaped(kiosk.name), "name");
        rows += cell("Token", escaped(kiosk.tokenFingerprint), "fingerprint");
        rows += cell("Last report", whenCell(kiosk.lastReport, now));
        rows += cell("Catalogue", catalogue);
        rows += cell("Version", kiosk.version.isEmpty() ? std::string("not reported") : escaped(kiosk.version));
        rows += cell("Last upload", whenCell(kiosk.lastUpload, now));
        // "none" means no upload so far, while an upload that held no records shows 0.
        rows += cell("Records", kiosk.uploads > 0 ? std::to_string(kiosk.lastUploadRecords) : std::string("none"),
                     "number");
        rows += "</tr>\n";
    }

    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Kiosk fleet</title><style>";
    page += kStyle;
    page += "</style></head>\n<body>\n<h1>Kiosk fleet</h1>\n<p class=\"as-of\">As of " + utcText(now);
    page += newestCatalogueMs
                ? " &middot; newest catalogue " +
                      utcText(QDateTime::fromMSecsSinceEpoch(*newestCatalogueMs, Qt::UTC))
                : std::string(" &middot; no catalogue served");
    page += "</p>\n<dl class=\"totals\">";
    page += total("total-kiosks", "Kiosks", kiosks.size());
    page += total("total-current", "Up to date", current);
    page += total("total-behind", "Behind", behind);
    page += total("total-silent", "Silent over a day", silent);
    page += total("total-uploads", "Uploads", uploads);
    page += total("total-records", "Records", records);
    page += "</dl>\n";
    if (kiosks.isEmpty()) {
        page += "<p>No kiosk has reported yet.</p>\n";
    } else {
        page += "<table>\n<thead><tr><th>Kiosk</th><th>Token</th><th>Last report</th><th>Catalogue</th>"
                "<th>Version</th><th>Last upload</th><th>Records</th></tr></thead>\n<tbody>\n";
        page += rows;
        page += "</tbody>\n</table>\n";
    }
    page += "</body></html>\n";
    return page;
}

}  // namespace kivo::service
