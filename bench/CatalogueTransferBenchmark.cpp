// Bytes on the wire and time to an installed catalogue for a kiosk one day
// behind: the whole file, the whole file compressed, and the delta, each as a
// ratio to the whole file in the same run, against kivo-service on loopback.
// Then the delta's size for 1, 100 and 10,000 changed rows of the sample
// catalogue and for 100 changed rows of a 100,000-fragrance catalogue.

#include "bench/LoopbackService.h"
#include "store/CatalogueCheck.h"
#include "store/CatalogueDelta.h"
#include "tools/catalogue/sample/SampleCatalogue.h"

#include <curl/curl.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace kivo;

namespace {

const char* const kToken = "bench-token";

// Changes `rows` rows: fragrance texts first, then recommendation priorities,
// and moves the date on by a day.
void changeRows(const QString& path, int rows)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    // In a catalogue of 3000 fragrances, 10000 rows means 3000 fragrance texts and 7000
    // recommendation priorities. For 100 rows the second limit would be -2900, which SQLite reads
    // as no limit, so max(0, ...) is what keeps the recommendations untouched. arg() fills both
    // places marked %1.
    const QByteArray sql = QStringLiteral(
                               "begin; update data_update set last_update = last_update + 86400;"
                               "update fragrance set salesbites = 'Changed: ' || id where id in"
                               " (select id from fragrance order by id limit %1);"
                               "update recommendation set priority = priority + 1 where rowid in"
                               " (select rowid from recommendation order by rowid limit max(0, %1 - 3000)); commit;")
                               .arg(rows)
                               .toUtf8();
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct Fetched {
    // Headers and body as received, before any decoding; body holds the decoded bytes.
    qint64 wireBytes = 0;
    QByteArray body;
};

// curl may call this many times for one response, so the bytes are appended. Returning any other
// count than it passed would abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* user)
{
    const size_t bytes = size * count;
    static_cast<QByteArray*>(user)->append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

Fetched fetch(const QString& url, const char* codings)
{
    Fetched result;
    CURL* curl = curl_easy_init();
    const QByteArray address = url.toUtf8();
    curl_slist* headers = curl_slist_append(nullptr, (std::string("Token: ") + kToken).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    // With no codings curl sends no Accept-Encoding and leaves the body as it came; otherwise it
    // asks for them and decodes the body itself.
    if (codings != nullptr) {
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, codings);
    }
    curl_easy_perform(curl);
    curl_off_t wire = 0;
    curl_off_t headerBytes = 0;
    // The download size counts body bytes as they came over the wire, so a compressed response
    // counts at its compressed size; the headers are added from their own counter.
    curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &wire);
    curl_easy_getinfo(curl, CURLINFO_HEADER_SIZE, &headerBytes);
    result.wireBytes = static_cast<qint64>(wire) + static_cast<qint64>(headerBytes);
    // curl does not copy the header list, so it can be freed only after the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Measure {
    qint64 wireBytes = 0;
    double ms = 0;
};

// One way to an installed catalogue, best of `runs`.
template <typename Way>
Measure best(int runs, Way way)
{
    // The huge start value lets the first round set the time. The time kept is the smallest of all
    // rounds, the byte count that of the last.
    Measure measure{0, 1e18};
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const qint64 bytes = way();
        measure.ms = std::min(measure.ms, timer.nsecsElapsed() / 1e6);
        measure.wireBytes = bytes;
    }
    return measure;
}

void addRow(const char* measure, double now, const char* aim, bool met)
{
    // Without KIVO_BENCH_ROWS no row is written; the figures still appear in the printed tables.
    // The caller judges the aim, since it is only text here.
    if (const QByteArray rows = qgetenv("KIVO_BENCH_ROWS"); !rows.isEmpty()) {
        std::ofstream(rows.constData(), std::ios::app) << measure << '\t' << now << '\t' << aim << '\t' << (met ? "met" : "MISSED")
                                           << '\n';
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString shelf = dir.filePath(QStringLiteral("shelf"));
    QDir().mkpath(shelf);
    const QString older = QDir(shelf).filePath(QStringLiteral("1.sqlite"));
    const QString newer = QDir(shelf).filePath(QStringLiteral("2.sqlite"));
    // writeSampleCatalogue returns an empty value on success. The second file starts as a copy, so
    // the two differ just by what changeRows does.
    if (!sample::writeSampleCatalogue(older, {}).isEmpty() || !QFile::copy(older, newer)) {
        std::fprintf(stderr, "the sample catalogue could not be written\n");
        return 1;
    }
    changeRows(newer, 100);

    bench::LoopbackService reference(shelf, dir.filePath(QStringLiteral("store.sqlite")), QString::fromLatin1(kToken));
    if (!reference.isRunning()) {
        return 1;
    }
    const QString base = reference.base();
    // The date of the older file, the one the kiosk is taken to hold, turned from seconds to
    // milliseconds: 1500000000 would go out as 1500000000000. With no row it is 0.
    const qint64 fromMs = qint64(1000.0 * [&] {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        sqlite3_open_v2(QFile::encodeName(older).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db, "select last_update from data_update", -1, &st, nullptr);
        const double seconds = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return seconds;
    }());
    const QString candidate = dir.filePath(QStringLiteral("newDatabase.sqlite"));
    const QString installed = dir.filePath(QStringLiteral("perfume_database.sqlite"));
    // The last step shared by the three ways, so its cost is in each time: check the candidate,
    // then copy it into place. QFile::copy does not overwrite, so the previous round's file is
    // removed first.
    auto install = [&] {
        const bool ok = CatalogueCheck::check(candidate).accepted;
        QFile::remove(installed);
        return ok && QFile::copy(candidate, installed);
    };
    // Warm the service's caches: the delta and the compressed forms.
    fetch(base + QStringLiteral("DownloadDelta?from_ms=%1").arg(fromMs), "zstd, gzip");
    fetch(base + QStringLiteral("DownloadSqlite"), "zstd, gzip");

    const int runs = 5;
    const Measure full = best(runs, [&] {
        const Fetched got = fetch(base + QStringLiteral("DownloadSqlite"), nullptr);
        return writeFile(candidate, got.body) && install() ? got.wireBytes : -1;
    });
    const Measure compressed = best(runs, [&] {
        const Fetched got = fetch(base + QStringLiteral("DownloadSqlite"), "zstd, gzip");
        return writeFile(candidate, got.body) && install() ? got.wireBytes : -1;
    });
    // Taken once outside the timing; the digest of each rebuilt candidate is inside it, as part of
    // the cost of the delta way.
    const std::optional<QString> digest = CatalogueDelta::contentDigest(newer);
    const Measure delta = best(runs, [&] {
        const Fetched got = fetch(base + QStringLiteral("DownloadDelta?from_ms=%1").arg(fromMs), "zstd, gzip");
        // The order matters: apply builds the candidate from the older file and returns a null
        // string on success, the digest then shows that the result holds the newer catalogue's
        // content, and only then is it installed.
        const bool ok = CatalogueDelta::apply(older, got.body, candidate).isNull() &&
                        CatalogueDelta::contentDigest(candidate) == digest && install();
        return ok ? got.wireBytes : -1;
    });
    reference.stop();

    std::printf("\n| download (100 rows changed) | bytes on the wire | ratio | time to installed | ratio |\n|---|---|---|---|---|\n");
    for (const auto& [name, m] : {std::pair{"whole file", full}, {"whole file, compressed", compressed}, {"delta", delta}}) {
        std::printf("| %s | %lld | %.4f | %.1f ms | %.3f |\n", name, static_cast<long long>(m.wireBytes),
                    double(m.wireBytes) / double(full.wireBytes), m.ms, m.ms / full.ms);
    }
    const double compressedRatio = double(compressed.wireBytes) / double(full.wireBytes);
    const double deltaRatio = double(delta.wireBytes) / double(full.wireBytes);
    addRow("compressed catalogue download, bytes / whole file", compressedRatio, "< 0.40", compressedRatio < 0.40);
    addRow("100-row delta, bytes / whole file", deltaRatio, "< 0.01", deltaRatio < 0.01);

    std::printf("\n| catalogue | rows changed | file bytes | delta bytes | ratio |\n|---|---|---|---|---|\n");
    // Measures the patchset straight from CatalogueDelta::make, without the service or HTTP. The
    // fragrances argument only labels the printed row.
    auto deltaSize = [&](const QString& from, int fragrances, int rows) {
        const QString to = dir.filePath(QStringLiteral("changed.sqlite"));
        QFile::remove(to);
        QFile::copy(from, to);
        changeRows(to, rows);
        const qint64 size = CatalogueDelta::make(from, to).patchset.size();
        std::printf("| %d fragrances | %d | %lld | %lld | %.5f |\n", fragrances, rows,
                    static_cast<long long>(QFileInfo(from).size()), static_cast<long long>(size),
                    double(size) / double(QFileInfo(from).size()));
    };
    for (const int rows : {1, 100, 10000}) {
        deltaSize(older, 3000, rows);
    }
    const QString large = dir.filePath(QStringLiteral("large.sqlite"));
    // If the large catalogue cannot be written, its row is left out and the exit code does not
    // change.
    if (sample::writeSampleCatalogue(large, {100000, 1}).isEmpty()) {
        deltaSize(large, 100000, 100);
    }
    // A way whose last round failed holds -1 bytes and makes the exit code 1. A missed aim does
    // not.
    return full.wireBytes > 0 && compressed.wireBytes > 0 && delta.wireBytes > 0 ? 0 : 1;
}
