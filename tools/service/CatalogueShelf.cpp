/*
 * Finds the catalogue to offer by reading the date stored inside each SQLite file, and builds
 * patchsets from older files to it. A file's size and modification time act as its stamp: a cached
 * date or delta is reused while the stamps still match and made again once they differ.
 * deltaFrom() starts with newest(), because that call fills the date cache in which it then looks
 * for the source file. Failures are cached like successes, so a broken file or an impossible delta
 * costs its work once per stamp.
 */
#include "tools/service/CatalogueShelf.h"

#include "store/CatalogueDelta.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace kivo::service {

namespace {

// The last update of a catalogue file: column 1 of the first data_update row;
// none when the file is no catalogue or the table is empty or NULL there.
std::optional<double> readLastUpdate(const QString& path)
{
    // A file that cannot be opened, lacks the table, has no row or has a single column leaves this
    // empty, which callers read as "no catalogue".
    std::optional<double> result;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "select * from data_update", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW && sqlite3_column_count(st) > 1 &&
            sqlite3_column_type(st, 1) != SQLITE_NULL) {
            result = sqlite3_column_double(st, 1);
        }
        // Finalized before the close, since sqlite3_close refuses a connection that still has
        // statements. Both calls accept null, and the close is needed after a failed open too,
        // because SQLite usually hands out a handle even then.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

}  // namespace

CatalogueShelf::CatalogueShelf(QString fileOrFolder) : fileOrFolder_(std::move(fileOrFolder)) {}

qint64 CatalogueShelf::kioskMilliseconds(double seconds)
{
    // The cast drops the fraction: 1700000000.1239 s becomes 1700000000123 ms, not ...124.
    // deltaFrom() compares for equality, so rounding here would miss the kiosk's date.
    return static_cast<qint64>(seconds * 1000.0);
}

CatalogueShelf::Stamp CatalogueShelf::stampOf(const QString& path)
{
    const QFileInfo info(path);
    return {info.size(), info.lastModified().toMSecsSinceEpoch()};
}

std::optional<double> CatalogueShelf::lastUpdateLocked(const QString& path, const Stamp& stamp)
{
    const auto known = dates_.find(path);
    if (known != dates_.end() && known->second.stamp == stamp) {
        return known->second.lastUpdate;
    }
    const std::optional<double> date = readLastUpdate(path);
    dates_[path] = {stamp, date};
    return date;
}

std::optional<CatalogueShelf::Catalogue> CatalogueShelf::newest()
{
    std::lock_guard lock(mutex_);
    const QFileInfo info(fileOrFolder_);
    if (fileOrFolder_.isEmpty() || !info.exists()) {
        return std::nullopt;
    }
    // A single file is offered even when no date can be read from it; in a folder such a file is
    // skipped.
    if (info.isFile()) {
        const Stamp stamp = stampOf(info.absoluteFilePath());
        return Catalogue{info.absoluteFilePath(), lastUpdateLocked(info.absoluteFilePath(), stamp), stamp.size};
    }
    std::optional<Catalogue> found;
    const QFileInfoList files = QDir(info.absoluteFilePath()).entryInfoList({QStringLiteral("*.sqlite")}, QDir::Files);
    for (const QFileInfo& file : files) {
        const Stamp stamp = stampOf(file.absoluteFilePath());
        const std::optional<double> updated = lastUpdateLocked(file.absoluteFilePath(), stamp);
        // Strictly later, so of two files with the same date the first in the listing stays.
        if (updated && (!found || *updated > found->lastUpdate.value_or(0))) {
            found = Catalogue{file.absoluteFilePath(), updated, stamp.size};
        }
    }
    return found;
}

std::shared_ptr<const CatalogueShelf::Delta> CatalogueShelf::deltaFrom(qint64 fromMs)
{
    // newest() takes mutex_ itself and the mutex is not recursive, so this call has to come before
    // the lock below.
    const std::optional<Catalogue> target = newest();
    const QFileInfo info(fileOrFolder_);
    if (!target || !info.isDir()) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    std::optional<QString> source;
    for (const auto& [path, dated] : dates_) {
        // dates_ keeps entries of files since deleted or replaced, so the file must still exist
        // with the stamp its date was read under.
        if (dated.lastUpdate && kioskMilliseconds(*dated.lastUpdate) == fromMs && path != target->path &&
            QFileInfo(path).isFile() && stampOf(path) == dated.stamp) {
            source = path;
            break;
        }
    }
    if (!source) {
        return nullptr;
    }
    // Deltas to a catalogue that is no longer the newest are not asked for again.
    std::erase_if(deltas_, [&](const auto& entry) { return entry.first.second != target->path; });
    const auto key = std::make_pair(*source, target->path);
    // Both stamps are taken before the delta is made: a file that changes meanwhile no longer
    // matches at the next request, and the delta is made anew.
    const Stamp from = stampOf(*source);
    const Stamp to = stampOf(target->path);
    const auto known = deltas_.find(key);
    if (known != deltas_.end() && known->second.from == from && known->second.to == to) {
        return known->second.delta;
    }
    std::shared_ptr<const Delta> delta;
    const CatalogueDelta::Made made = CatalogueDelta::make(*source, target->path);
    const std::optional<QString> digest = CatalogueDelta::contentDigest(target->path);
    if (made.error.isNull() && digest) {
        delta = std::make_shared<const Delta>(Delta{made.patchset, *digest});
    } else {
        std::fprintf(stderr, "no delta from %s to %s: %s\n", qUtf8Printable(QFileInfo(*source).fileName()),
                     qUtf8Printable(QFileInfo(target->path).fileName()),
                     qUtf8Printable(made.error.isNull() ? QStringLiteral("its content cannot be read") : made.error));
    }
    deltas_[key] = {from, to, delta};
    return delta;
}

}  // namespace kivo::service
