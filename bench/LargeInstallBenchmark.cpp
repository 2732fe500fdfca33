// The way of a large catalogue to the kiosk: a sample catalogue of 300,000
// fragrances (made once and kept under the build folder) served by
// kivo-service on loopback, downloaded to a file as the kiosk's client
// streams it, installed by the kiosk's install step (a staged copy, the
// acceptance check on it, put in place and opened) and indexed for the
// searches; the acceptance check alone is timed too, on the downloaded file
// before the install. Each step's time, three runs (min / median / max), each
// also as a ratio to copying the same file on the same disk, measured in the
// same runs.

#include "bench/BenchTable.h"
#include "bench/LoopbackService.h"
#include "bench/ScaleCatalogues.h"
#include "platform/core/Documents.h"
#include "store/CatalogueCheck.h"
#include "store/DatabaseHelper.h"

#include <curl/curl.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace kivo;

namespace {

const char* const kToken = "bench-token";
constexpr int kFragrances = 300000;
constexpr int kRuns = 3;
// Download and install as a ratio to one copy of the file: the download
// writes the file, the install copies it and the check reads every page
// (about 13 copies' time of its own: SQLite's integrity check).
constexpr double kInstallAim = 25.0;

size_t writeToFile(char* data, size_t size, size_t count, void* file)
{
    return std::fwrite(data, size, count, static_cast<FILE*>(file));
}

// Downloads `url` into `path`, streaming; the bytes written, or -1.
qint64 download(const QString& url, const QString& path)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (file == nullptr) {
        return -1;
    }
    CURL* curl = curl_easy_init();
    const QByteArray address = url.toUtf8();
    curl_slist* headers = curl_slist_append(nullptr, (std::string("Token: ") + kToken).c_str());
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    const bool closed = std::fclose(file) == 0;
    return result == CURLE_OK && status == 200 && closed ? QFileInfo(path).size() : -1;
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString catalogue = bench::scaleCatalogue(kFragrances);
    if (catalogue.isEmpty()) {
        return 1;
    }
    // On the disk the catalogues are kept on, as the kiosk's documents folder is on its own.
    QTemporaryDir dir(QDir(bench::scaleCatalogueFolder()).filePath(QStringLiteral("install-XXXXXX")));
    const QString shelf = dir.filePath(QStringLiteral("shelf"));
    const QString documents = dir.filePath(QStringLiteral("documents"));
    if (!dir.isValid() || !QDir().mkpath(shelf) || !QDir().mkpath(documents) ||
        !QFile::link(catalogue, QDir(shelf).filePath(QStringLiteral("1.sqlite")))) {
        std::fprintf(stderr, "kivo_install_bench: no scratch folder\n");
        return 1;
    }
    Documents::setPath(documents);

    bench::LoopbackService reference(shelf, dir.filePath(QStringLiteral("store.sqlite")), QString::fromLatin1(kToken));
    if (!reference.isRunning()) {
        return 1;
    }
    const QString url = reference.base() + QStringLiteral("DownloadSqlite");
    const QString candidate = QDir(documents).filePath(QStringLiteral("newDatabase.sqlite"));

    const char* const steps[] = {"copying the file (floor)", "download", "install", "  of which the check",
                                 "search index ready"};
    std::map<std::string, std::vector<double>> times;
    qint64 bytes = 0;
    bool ok = true;
    for (int run = 0; run < kRuns && ok; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QString copy = dir.filePath(QStringLiteral("copy.sqlite"));
        ok = QFile::copy(catalogue, copy);
        times[steps[0]].push_back(msSince(timer));
        QFile::remove(copy);

        timer.restart();
        bytes = download(url, candidate);
        ok = ok && bytes > 0;
        times[steps[1]].push_back(msSince(timer));

        timer.restart();
        const CatalogueVerdict verdict = CatalogueCheck::check(candidate);
        times[steps[3]].push_back(msSince(timer));
        if (!verdict.accepted) {
            std::fprintf(stderr, "kivo_install_bench: the catalogue was refused: %s\n", qUtf8Printable(verdict.reason));
            ok = false;
        }

        timer.restart();
        ok = ok && DatabaseHelper::sharedInstance().replaceDatabase(candidate);
        times[steps[2]].push_back(msSince(timer));

        // The first run builds the index; later ones find it made from the same rows.
        timer.restart();
        ok = ok && DatabaseHelper::waitForSearchIndex(900000);
        times[steps[4]].push_back(msSince(timer));
        QFile::remove(candidate);
    }
    DatabaseHelper::sharedInstance().closeDatabase();
    reference.stop();
    if (!ok) {
        std::fprintf(stderr, "kivo_install_bench: the catalogue did not download, pass and install\n");
        return 1;
    }

    std::printf("\n%d fragrances, %.0f MB: ms, min / median / max of %d runs (median as a ratio to copying the file)\n",
                kFragrances, double(bytes) / 1e6, kRuns);
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const double floor = median(times[steps[0]]);
    for (const char* step : steps) {
        std::vector<double> values = times[step];
        std::sort(values.begin(), values.end());
        std::printf("  %-26s %9.0f / %9.0f / %9.0f  (%5.2fx)\n", step, values.front(), median(values), values.back(),
                    median(values) / floor);
    }
    std::printf("  (the index is built on the first run; later runs find it current)\n");
    bench::addRow("300k catalogue: download and install (checked) / copying the file",
                  (median(times[steps[1]]) + median(times[steps[2]])) / floor, kInstallAim);
    return 0;
}
