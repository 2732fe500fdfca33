#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

namespace kivo {

// What the acceptance check found in a catalogue file.
struct CatalogueVerdict {
    bool accepted = false;
    // Why it was refused, as the log line says it; null when accepted.
    QString reason;
    // The first data_update row's date, seconds since 1970 (UTC).
    std::optional<double> lastUpdate;
};

// The checks a catalogue must pass before the kiosk relies on it.
//
// check() is the acceptance check of a candidate that would replace a working
// catalogue (and of `kivo-catalogue check`): the file opens as SQLite, SQLite's
// integrity check passes, every table the kiosk reads exists, data_update holds
// a date and the fragrance table is not empty. It reads the whole file.
//
// probe() is the cheap test of an open catalogue at start-up: every table the
// kiosk reads exists and its first row can be read. It catches a file that is
// not a database, a damaged schema or missing tables without reading the
// whole file.
//
// Stateless; any thread may call either on its own connection or file.
class CatalogueCheck {
public:
    static CatalogueVerdict check(const QString& path);
    // Null when the catalogue on `db` can be read, otherwise the reason.
    static QString probe(sqlite3* db);
    // The tables that the query services read.
    static const QStringList& requiredTables();
};

}  // namespace kivo
