#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kivo {

// Catalogue deltas: what changed between two catalogue files of the same
// schema, as a SQLite session patchset, so a kiosk one day behind fetches a
// few kilobytes instead of the whole file.
//
// The patchset is taken over a keyed view of each table, "kivo_rowid" (the
// row's rowid) first and then the table's own columns in order, so that
// tables without a primary key (the link tables) are covered too and every
// row keeps its rowid, and with it its place in the order rows are read.
// make() builds that view of both files in a scratch database and lets
// sqlite3session_diff() find the changes; apply() walks the patchset with
// sqlite3changeset_start() and writes each change to a copy of the base
// catalogue by rowid.
//
// contentDigest() is the SHA-256 (hex) of a catalogue's schema and of every
// table's rows in rowid order, with each value's type: two files with equal
// digests answer every query alike, whatever their page layout. A kiosk
// installs a patched copy only when its digest is the one the service gave.
//
// Stateless; any thread may call these on files no one writes meanwhile.
class CatalogueDelta {
public:
    struct Made {
        QByteArray patchset;  // empty when the two files hold the same rows
        QString error;        // null when made
    };
    // The patchset that turns the catalogue at `fromPath` into the one at
    // `toPath`. Refused (error set) when either cannot be read or their
    // schemas differ, since a patchset carries rows, not schema changes.
    static Made make(const QString& fromPath, const QString& toPath);

    // Copies the catalogue at `basePath` to `resultPath` (replacing a file
    // there) and applies `patchset` to the copy in one transaction. Null on
    // success, otherwise the reason; on failure `resultPath` is removed. A
    // change that does not fit the copy (a row to delete or update that is
    // not there, a row to insert that is, a table or column count the copy
    // lacks) refuses the whole delta.
    static QString apply(const QString& basePath, const QByteArray& patchset, const QString& resultPath);

    // The content digest of the catalogue at `path`; none when it cannot be
    // read.
    static std::optional<QString> contentDigest(const QString& path);
};

}  // namespace kivo
