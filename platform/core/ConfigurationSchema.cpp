/*
 * Checks dictionaries read from property lists against one table of rules and turns each problem
 * into a finding that names file, line and key. The walk over a file looks up the rule of each key
 * and hands rule and value to a FileCheck, which collects the findings and answers whether the
 * value can be used; a refused key goes into the caller's set. Required keys are tested apart from
 * this, on the merged dictionary, because a key absent from one file may come from the other. The
 * values themselves are never changed here, so dropping a refused one is left to the caller.
 */
#include "platform/core/ConfigurationSchema.h"

#include "platform/core/Configuration.h"

#include <QUrl>

#include <algorithm>
#include <functional>
#include <vector>

namespace kivo {

namespace {


// 86400 seconds; the limit itself is still accepted.
constexpr double kMaxTimeoutSeconds = 24 * 60 * 60;
constexpr double kMaxFactor = 20;

// Selects the branch of FileCheck::checkValue(). A new kind needs a case there, or its values pass
// unchecked.
enum class Kind {
    Text,          // a string
    Seconds,       // a number of seconds above 0, at most a day
    Flag,          // a boolean
    Languages,     // an array of language codes that have a string table
    ExploreItems,  // an array of dictionaries with a query
    HttpAddress,   // an http:// or https:// address
    HttpFolder,    // the same, ending in "/"
    MailServer,    // smtp:// or smtps://, without a password
    ProductLink,   // an http(s) link with {code}
    SiteId,        // an integer or a string
    Dimensions,    // a dictionary of dimension numbers
    Count,         // an integer of at least 1
    Factor,        // a number of at least 1, at most kMaxFactor
};

// Read by checkRequired() alone: it decides whether an absent key is reported and has no bearing
// on how a present value is checked.
enum class Need { Optional, ShopSets };

struct KeyRule {
    QString key;
    Kind kind;
    Need need;
    // Null in the optional rows; only the ShopSets branch of checkRequired() reads it, so a row
    // changed to ShopSets needs a text here.
    const char* consequence;  // what an absent key means, for the required keys
};

// The table is built on the first call, not at program start: its keys are static objects of
// another source file, and the order in which such objects are initialised across files is not
// defined. The language makes this first-time construction safe between threads, and the table is
// constant afterwards.
const std::vector<KeyRule>& rules()
{
    static const std::vector<KeyRule> table = {
        {Configuration::kRetailer, Kind::Text, Need::ShopSets, "the intro shows no shop name"},
        {Configuration::kLanguages, Kind::Languages, Need::ShopSets, "the intro offers no language"},
        {Configuration::kServiceUrl, Kind::HttpAddress, Need::ShopSets,
         "no catalogue updates, and day files are never uploaded"},
        {Configuration::kImageLocation, Kind::HttpFolder, Need::ShopSets, "only the bundle's pictures are shown"},
        {Configuration::kHomePageTimeout, Kind::Seconds, Need::Optional, nullptr},
        {Configuration::kConsolidatedBrandSearchOn, Kind::Flag, Need::Optional, nullptr},
        {Configuration::kExploreItems, Kind::ExploreItems, Need::Optional, nullptr},
        {Configuration::kAnalyticsKey, Kind::Text, Need::Optional, nullptr},
        {Configuration::kAnalyticsUrl, Kind::HttpAddress, Need::Optional, nullptr},
        {Configuration::kAnalyticsSiteId, Kind::SiteId, Need::Optional, nullptr},
        {Configuration::kAnalyticsDimensions, Kind::Dimensions, Need::Optional, nullptr},
        {Configuration::kAnalyticsQueueLimit, Kind::Count, Need::Optional, nullptr},
        {Configuration::kShareBrandImage, Kind::Text, Need::Optional, nullptr},
        {Configuration::kEmailLink, Kind::Text, Need::Optional, nullptr},
        {Configuration::kSmtpUrl, Kind::MailServer, Need::Optional, nullptr},
        {Configuration::kSmtpFrom, Kind::Text, Need::Optional, nullptr},
        {Configuration::kPrinter, Kind::Text, Need::Optional, nullptr},
        {Configuration::kCaFile, Kind::Text, Need::Optional, nullptr},
        {Configuration::kKioskName, Kind::Text, Need::Optional, nullptr},
        {Configuration::kProductUrl, Kind::ProductLink, Need::Optional, nullptr},
        {Configuration::kCatalogueDownloadLimit, Kind::Count, Need::Optional, nullptr},
        {Configuration::kAccessibleTimeoutFactor, Kind::Factor, Need::Optional, nullptr},
        {Configuration::kSpeechOutput, Kind::Text, Need::Optional, nullptr},
        {Configuration::kReachMode, Kind::Flag, Need::Optional, nullptr},
        {Configuration::kLargeText, Kind::Flag, Need::Optional, nullptr},
    };
    return table;
}

// Words for the "found ..." part of a message. Both integer widths read the same, since the
// difference means nothing to whoever edits the file.
QString typeName(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString: return QStringLiteral("a string");
    case QMetaType::LongLong:
    case QMetaType::Int: return QStringLiteral("an integer");
    case QMetaType::Double: return QStringLiteral("a real number");
    case QMetaType::Bool: return QStringLiteral("a boolean");
    case QMetaType::QVariantList: return QStringLiteral("an array");
    case QMetaType::QVariantMap: return QStringLiteral("a dictionary");
    case QMetaType::QDateTime: return QStringLiteral("a date");
    case QMetaType::QByteArray: return QStringLiteral("data");
    default: return QStringLiteral("a value of another type");
    }
}

// Tests the stored type, not whether the value converts: QVariant would turn the string "3" into
// 3, but here both that and the real 3.0 are refused.
bool isInteger(const QVariant& value)
{
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
}

// A boolean is not a number here, although QVariant would convert true to 1.
bool isNumber(const QVariant& value)
{
    return isInteger(value) || value.typeId() == QMetaType::Double;
}

// Levenshtein distance: the fewest insertions, deletions and replacements that turn one text into
// the other. One row of the usual table is kept and overwritten for each character of `a`. For
// "ab" and "b" the row starts as 0 1, becomes 1 1 after "a" and 2 1 after "b", so the distance is
// 1.
int editDistance(const QString& a, const QString& b)
{
    std::vector<int> row(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j) {
        row[j] = static_cast<int>(j);
    }
    for (qsizetype i = 1; i <= a.size(); ++i) {
        // The cell up and to the left of the one being computed. It has to be carried along, as
        // the row has already been overwritten there.
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            // Saved before the overwrite, because it is the diagonal of the next column.
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Only `key` is put in lower case, so the candidates must be in lower case already. On a tie the
// earlier candidate wins, since a later one has to be strictly closer.
QString nearestOf(const QString& key, const QStringList& candidates)
{
    QString best;
    // One more than the largest distance accepted, which is 3 or a third of the key's length,
    // whichever is greater. A key of 6 characters such as "printr" may differ by 3, one of 24
    // characters by 8. Beyond that no suggestion is made.
    int bestDistance = std::max<int>(3, static_cast<int>(key.size()) / 3) + 1;
    for (const QString& candidate : candidates) {
        const int distance = editDistance(key.toLower(), candidate);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

// Key and suggestion go in with a single arg() call, so a "%2" within the misspelt key is not
// taken for a place marker.
QString unknownKeyMessage(const QString& key, const QString& nearest)
{
    return nearest.isEmpty() ? QStringLiteral("unknown key \"%1\"").arg(key)
                             : QStringLiteral("unknown key \"%1\" (did you mean \"%2\"?)").arg(key, nearest);
}

// The checks of one file: each problem becomes a finding at its path's line.
class FileCheck {
public:
    // `lines` is kept by reference and must outlive this object; the file name and the language
    // codes are held as members of its own.
    FileCheck(const PlistLines& lines, const QString& file, const QStringList& localizations)
        : lines_(lines), file_(file), localizations_(localizations)
    {
    }

    // `key` is the top-level key, while `path` leads to the exact spot, with its parts joined by
    // "/": "explore_items/2/query" is the query of the third entry.
    void report(const QString& key, const QString& path, const QString& message)
    {
        findings.append({file_, lines_.lineOf(path), key, message});
    }

    // True when the kiosk can use the value (perhaps with some entries skipped).
    bool checkValue(const KeyRule& rule, const QVariant& value)
    {
        const QString& key = rule.key;
        // Reports a wrong type and returns false in every case, so that a branch can refuse a
        // value in one expression, as in `right type || expected(...)`.
        auto expected = [&](const QString& what) {
            report(key, key, QStringLiteral("%1: expected %2, found %3").arg(key, what, typeName(value)));
            return false;
        };
        switch (rule.kind) {
        case Kind::Text:
            // An empty string passes, as only the type is tested.
            return value.typeId() == QMetaType::QString || expected(QStringLiteral("a string"));
        case Kind::Flag:
            return value.typeId() == QMetaType::Bool || expected(QStringLiteral("a boolean (<true/> or <false/>)"));
        case Kind::Seconds: {
            if (!isNumber(value)) {
                return expected(QStringLiteral("a number of seconds (<real> or <integer>)"));
            }
            const double seconds = value.toDouble();
            // Written as !(seconds > 0) so that a NaN is refused too: every comparison with it is
            // false, and `seconds <= 0` would let it through. 0.5 and 86400 pass; 0 and 86401 do
            // not.
            if (!(seconds > 0) || seconds > kMaxTimeoutSeconds) {
                report(key, key,
                       QStringLiteral("%1: %2 is out of range (more than 0 seconds, at most %3)")
                           .arg(key, value.toString())
                           .arg(kMaxTimeoutSeconds));
                return false;
            }
            return true;
        }
        case Kind::Factor: {
            if (!isNumber(value)) {
                return expected(QStringLiteral("a number (<real> or <integer>)"));
            }
            // The negated comparison refuses a NaN, as for the seconds. 1 and 20 pass; 0.5 does
            // not, since it would shorten the time that the factor is there to extend.
            if (!(value.toDouble() >= 1) || value.toDouble() > kMaxFactor) {
                report(key, key,
                       QStringLiteral("%1: %2 is out of range (at least 1, at most %3)").arg(key, value.toString()).arg(kMaxFactor));
                return false;
            }
            return true;
        }
        case Kind::Count: {
            // A real number is refused even when it is whole, such as 5.0.
            if (!isInteger(value)) {
                return expected(QStringLiteral("an integer"));
            }
            if (value.toLongLong() < 1) {
                report(key, key, QStringLiteral("%1: %2 is out of range (at least 1)").arg(key).arg(value.toLongLong()));
                return false;
            }
            return true;
        }
        case Kind::SiteId:
            // The id may be written as either type; a string of nothing but blanks counts as no
            // id.
            if (isInteger(value) || (value.typeId() == QMetaType::QString && !value.toString().trimmed().isEmpty())) {
                return true;
            }
            return expected(QStringLiteral("an integer or a string"));
        case Kind::Dimensions: return checkDimensions(key, value);
        case Kind::Languages: return checkLanguages(key, value);
        case Kind::ExploreItems: return checkExploreItems(key, value);
        case Kind::HttpAddress:
        case Kind::HttpFolder:
        case Kind::MailServer:
        case Kind::ProductLink:
            if (value.typeId() != QMetaType::QString) {
                return expected(QStringLiteral("a string"));
            }
            // Blanks around the address are forgiven, so the search for a space in checkAddress()
            // finds only those inside it. The trimmed text serves the check alone; the dictionary
            // keeps the value as written.
            return checkAddress(rule, value.toString().trimmed());
        }
        // Reached only by a kind that has no case above.
        return true;
    }

    // Filled by report() and handed out by check() at the end. Top-level keys come in the map's
    // sorted order, not in the order of the file.
    QList<ConfigurationFinding> findings;

private:
    bool checkAddress(const KeyRule& rule, const QString& text)
    {
        const QString& key = rule.key;
        // A product link's {code} stands for a code; the rest must be an address.
        const QUrl url(rule.kind == Kind::ProductLink ? QString(text).replace(QLatin1String("{code}"), QLatin1String("0")) : text,
                       QUrl::StrictMode);
        const bool mail = rule.kind == Kind::MailServer;
        const QStringList schemes = mail ? QStringList{QStringLiteral("smtp"), QStringLiteral("smtps")}
                                         : QStringList{QStringLiteral("http"), QStringLiteral("https")};
        // QUrl gives the scheme in lower case, so one written in capitals passes. The host is
        // tested separately because an address can be well formed without one.
        if (!url.isValid() || !schemes.contains(url.scheme()) || url.host().isEmpty() || text.contains(QLatin1Char(' '))) {
            // A mail address may carry a password: it is never repeated.
            report(key, key,
                   mail ? QStringLiteral("%1: not an smtp:// or smtps:// address").arg(key)
                        : QStringLiteral("%1: \"%2\" is not an http:// or https:// address").arg(key, text));
            return false;
        }
        // Picture paths are appended directly: a folder ending in "pictures" would give
        // "picturesmd/..." without the slash.
        if (rule.kind == Kind::HttpFolder && !text.endsWith(QLatin1Char('/'))) {
            report(key, key, QStringLiteral("%1: \"%2\" must end with \"/\" (pictures are fetched from %1 + \"md/...\")")
                                 .arg(key, text));
            return false;
        }
        // A user name on its own passes. The message leaves the address out, so the password does
        // not reach the findings.
        if (mail && !url.password().isEmpty()) {
            report(key, key, QStringLiteral("%1: a password in the address is refused; set it with kivo --set-smtp-password")
                                 .arg(key));
            return false;
        }
        // Looked for in the original text, since the parsed address has the digit in its place.
        if (rule.kind == Kind::ProductLink && !text.contains(QLatin1String("{code}"))) {
            report(key, key, QStringLiteral("%1: \"%2\" has no {code} for the product code").arg(key, text));
            return false;
        }
        return true;
    }

    // Refuses the value only when no entry is usable; otherwise faulty entries are reported and
    // stay in the array. With tables for "en" and "fr", the array "en", "FR", 3 gives two
    // findings, one usable entry and true.
    bool checkLanguages(const QString& key, const QVariant& value)
    {
        if (value.typeId() != QMetaType::QVariantList) {
            report(key, key, QStringLiteral("%1: expected an array of language codes, found %2").arg(key, typeName(value)));
            return false;
        }
        // The intro makes a button for these codes only; one whose table is
        // missing still gets its button, with the English texts.
        static const QStringList buttons{QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("nl"),
                                         QStringLiteral("de")};
        const QVariantList entries = value.toList();
        int usable = 0;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            // Entries are numbered from 0, in the path as in the messages.
            const QString path = key + QLatin1Char('/') + QString::number(i);
            const QString code = entries[i].toString();
            if (entries[i].typeId() != QMetaType::QString) {
                report(key, path, QStringLiteral("%1: entry %2 is %3, not a language code").arg(key).arg(i).arg(typeName(entries[i])));
            } else if (code != code.toLower() && buttons.contains(code.toLower())) {
                // Codes are compared exactly, so "FR" is not counted as usable even though "fr"
                // would be; the finding gives the spelling to use.
                report(key, path, QStringLiteral("%1: \"%2\" is in capitals; write \"%3\"").arg(key, code, code.toLower()));
            } else if (!buttons.contains(code) || !localizations_.contains(code)) {
                report(key, path,
                       QStringLiteral("%1: \"%2\" has no string table (these have one: %3)")
                           .arg(key, code, localizations_.join(QStringLiteral(", "))));
                // This branch takes two cases: a code without a button, which is not counted, and
                // a code with a button but no table, which is reported and still counted.
                usable += buttons.contains(code) ? 1 : 0;
            } else {
                ++usable;
            }
        }
        // An empty array ends here too.
        if (usable == 0) {
            report(key, key, QStringLiteral("%1: no language the kiosk can offer").arg(key));
            return false;
        }
        return true;
    }

    // Only a value that is no array is refused. Problems within entries are reported and the array
    // stays in use, so one bad entry does not cost the shop the others; an empty array passes.
    bool checkExploreItems(const QString& key, const QVariant& value)
    {
        if (value.typeId() != QMetaType::QVariantList) {
            report(key, key, QStringLiteral("%1: expected an array of dictionaries, found %2").arg(key, typeName(value)));
            return false;
        }
        static const QStringList itemKeys{QStringLiteral("title"), QStringLiteral("query")};
        const QVariantList items = value.toList();
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString path = key + QLatin1Char('/') + QString::number(i);
            if (items[i].typeId() != QMetaType::QVariantMap) {
                report(key, path, QStringLiteral("%1: entry %2 is %3, not a dictionary").arg(key).arg(i).arg(typeName(items[i])));
                // Without this, an entry of another type would be read as an empty dictionary and
                // get a second finding for its missing query.
                continue;
            }
            const QVariantMap item = items[i].toMap();
            for (auto it = item.cbegin(); it != item.cend(); ++it) {
                if (!itemKeys.contains(it.key())) {
                    // The inner message is inserted last, so a percent sign in the unknown key is
                    // not expanded by a later arg().
                    report(key, path + QLatin1Char('/') + it.key(),
                           QStringLiteral("%1 entry %2: %3").arg(key).arg(i).arg(unknownKeyMessage(it.key(), nearestOf(it.key(), itemKeys))));
                } else if (it.value().typeId() != QMetaType::QString) {
                    report(key, path + QLatin1Char('/') + it.key(),
                           QStringLiteral("%1 entry %2: %3 is %4, not a string").arg(key).arg(i).arg(it.key(), typeName(it.value())));
                }
            }
            // A missing query reads as an empty string, so absent, empty and blank queries all end
            // here.
            if (item.value(QStringLiteral("query")).toString().trimmed().isEmpty()) {
                report(key, path, QStringLiteral("%1 entry %2 has no query: its style button finds nothing").arg(key).arg(i));
            }
        }
        return true;
    }

    // Stricter than the arrays: one bad number refuses the whole dictionary. The loop still runs
    // to the end, so that all bad entries are reported at once. An empty dictionary passes.
    bool checkDimensions(const QString& key, const QVariant& value)
    {
        if (value.typeId() != QMetaType::QVariantMap) {
            report(key, key, QStringLiteral("%1: expected a dictionary of dimension numbers, found %2").arg(key, typeName(value)));
            return false;
        }
        const QVariantMap map = value.toMap();
        bool usable = true;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            if (!isInteger(it.value()) || it.value().toLongLong() < 1) {
                report(key, key + QLatin1Char('/') + it.key(),
                       QStringLiteral("%1: %2 must be a dimension number of at least 1").arg(key, it.key()));
                usable = false;
            }
        }
        return usable;
    }

    const PlistLines& lines_;
    QString file_;
    QStringList localizations_;
};

}  // namespace

QString ConfigurationFinding::text() const
{
    return line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(message)
                    : QStringLiteral("%1: %2").arg(file, message);
}

// In table order, which also settles ties in nearestKey().
QStringList ConfigurationSchema::knownKeys()
{
    QStringList keys;
    for (const KeyRule& rule : rules()) {
        keys.append(rule.key);
    }
    return keys;
}

QString ConfigurationSchema::nearestKey(const QString& key)
{
    return nearestOf(key, knownKeys());
}

// Adds to `unusable` without clearing it. A "home_page_timeout" of 0 gives a finding and lands in
// the set; a misspelt "printr" gives only a finding, which suggests "printer".
QList<ConfigurationFinding> ConfigurationSchema::check(const QVariantMap& values, const PlistLines& lines,
                                                       const QString& file, const QStringList& localizations,
                                                       QSet<QString>& unusable)
{
    FileCheck check(lines, file, localizations);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Keys must match exactly, capitals included: "Printer" is an unknown key, with "printer"
        // as the suggestion.
        const auto rule = std::find_if(rules().begin(), rules().end(), [&](const KeyRule& r) { return r.key == it.key(); });
        if (rule == rules().end()) {
            // Nothing reads it, so it stays in the dictionary (and in its log line).
            check.report(it.key(), it.key(), unknownKeyMessage(it.key(), nearestKey(it.key())));
        } else if (!check.checkValue(*rule, it.value())) {
            unusable.insert(it.key());
        }
    }
    return check.findings;
}

// Expects the merged dictionary with unusable values already taken out, because it tests only
// whether a key is present.
QList<ConfigurationFinding> ConfigurationSchema::checkRequired(const QVariantMap& merged, const QString& file)
{
    QList<ConfigurationFinding> findings;
    for (const KeyRule& rule : rules()) {
        if (rule.need == Need::ShopSets && !merged.contains(rule.key)) {
            // The line is 0, as an absent key has no place in the file.
            findings.append({file, 0, rule.key,
                             QStringLiteral("%1 is not set (a shop sets it): %2").arg(rule.key, QLatin1String(rule.consequence))});
        }
    }
    return findings;
}

}  // namespace kivo
