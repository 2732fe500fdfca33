// How the kiosk's memory grows with the catalogue: the resident size of the
// kiosk program (`kivo --drive`) idle on its home screen, and again on the
// home screen after a customer's visit to every screen (each search with a
// term and a result, the wheel, the styles and a style's list, a family's,
// a brand's and an ingredient's grid, a details page), on sample catalogues
// of 3,000, 100,000 and 300,000 fragrances, as ratios to the 3,000 figure.
//
// The catalogues are made once and kept under the build folder, each with a
// bundle folder that serves it as the bundled catalogue and a documents
// folder in which the kiosk has installed and indexed it (the first run
// waits for that); later runs start from there, as a kiosk starts each
// morning.

#include "bench/BenchTable.h"
#include "bench/ResidentSize.h"
#include "bench/ScaleCatalogues.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kivo;

namespace {

const int kSizes[] = {3000, 100000, 300000};
constexpr int kRepetitions = 3;
// The aims, as ratios to the 3,000-fragrance figure.
constexpr double kIdleAim = 1.2;
constexpr double kVisitedAim = 1.5;

// A customer's way through every screen, back on the home screen at the end.
const char* const kVisit[] = {
    "tap matchButton", "wait 300", "type rose", "wait 500", "tap cell:0:0", "wait 500", "tap homeButton", "wait 300",
    "tap brandButton", "wait 300", "type mai", "wait 500", "tap cell:0:0", "wait 500", "tap cell:0:0", "wait 500",
    "tap homeButton", "wait 300",
    "tap scentButton", "wait 300", "type ros", "wait 500", "tap cell:0:0", "wait 500", "tap cell:1:0", "wait 500",
    "tap homeButton", "wait 300",
    "tap exploreButton", "wait 500", "tap cell:0:1", "wait 500", "tap homeButton", "wait 300",
    // A style's list scrolled down and back (its pages read), then a tile.
    "tap styleButton", "wait 500", "tap cell:0:0", "wait 500", "drag 512 600 512 150 300", "wait 300",
    "drag 512 150 512 600 300", "wait 1500", "tap cell:1:0", "wait 500", "tap homeButton", "wait 300",
};

// The kiosk program, driven through its standard input.
class Kiosk {
public:
    Kiosk(const QString& bundle, const QString& documents)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("KIVO_DATA_DIR"));
        env.remove(QStringLiteral("KIVO_BUNDLE_DIR"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start(QStringLiteral(KIVO_PROGRAM), {QStringLiteral("--drive"), QStringLiteral("--data-dir"), documents,
                                                      QStringLiteral("--bundle"), bundle});
        started_ = process_.waitForStarted(10000);
    }
    Kiosk(const Kiosk&) = delete;
    Kiosk& operator=(const Kiosk&) = delete;
    ~Kiosk()
    {
        if (started_) {
            process_.write("quit\n");
            process_.closeWriteChannel();
            if (!process_.waitForFinished(20000)) {
                process_.kill();
                process_.waitForFinished(5000);
            }
        }
    }

    // Sends one command and waits for its answer; false when it failed or
    // the kiosk did not answer.
    bool send(const char* command)
    {
        if (!started_) {
            return false;
        }
        process_.write(command);
        process_.write("\n");
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(600000)) {
                return false;
            }
        }
        const QJsonObject answer = QJsonDocument::fromJson(process_.readLine()).object();
        return !answer.contains(QStringLiteral("error"));
    }

    double residentMB() const { return double(bench::residentKiB(process_.processId())) / 1024.0; }

private:
    QProcess process_;
    bool started_ = false;
};

// The bundle folder that serves `catalogue` as the bundled catalogue: links
// to every entry of the build's bundle, the catalogue's in place of its own.
QString bundleFor(const QString& catalogue, int size)
{
    const QString folder = QDir(bench::scaleCatalogueFolder()).filePath(QStringLiteral("bundle-%1").arg(size));
    QDir().mkpath(folder);
    const QDir source(QStringLiteral(KIVO_BUNDLE_DIR));
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString link = QDir(folder).filePath(entry.fileName());
        if (!QFileInfo(link).isSymLink()) {
            const bool isCatalogue = entry.fileName() == QLatin1String("perfume_database.sqlite");
            QFile::link(isCatalogue ? catalogue : entry.absoluteFilePath(), link);
        }
    }
    return folder;
}

// The documents folder in which the kiosk has installed and indexed the
// catalogue of `size`; empty when it could not.
QString documentsFor(const QString& bundle, int size)
{
    const QString folder = QDir(bench::scaleCatalogueFolder()).filePath(QStringLiteral("kiosk-%1").arg(size));
    const QString index = QDir(folder).filePath(QStringLiteral("perfume_database.sqlite-search"));
    if (QFileInfo::exists(index)) {
        return folder;
    }
    std::printf("installing and indexing the catalogue of %d fragrances ...\n", size);
    std::fflush(stdout);
    Kiosk kiosk(bundle, folder);
    if (!kiosk.send("tap goButton")) {
        return {};
    }
    for (int seconds = 0; seconds < 900 && !QFileInfo::exists(index); ++seconds) {
        kiosk.send("wait 1000");
    }
    return QFileInfo::exists(index) ? folder : QString();
}

struct Figures {
    std::vector<double> idle;
    std::vector<double> visited;
    int failedSteps = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void printSpread(const char* what, std::vector<double> values, double floor)
{
    std::sort(values.begin(), values.end());
    std::printf("  %-22s %7.1f / %7.1f / %7.1f MB (min / median / max), %5.2fx\n", what, values.front(),
                median(values), values.back(), floor > 0 ? median(values) / floor : 0.0);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<Figures> figures(std::size(kSizes));
    std::vector<QString> bundles;
    std::vector<QString> documents;
    for (const int size : kSizes) {
        const QString catalogue = bench::scaleCatalogue(size);
        if (catalogue.isEmpty()) {
            return 1;
        }
        bundles.push_back(bundleFor(catalogue, size));
        documents.push_back(documentsFor(bundles.back(), size));
        if (documents.back().isEmpty()) {
            std::fprintf(stderr, "kivo_memory_bench: the kiosk did not install the catalogue of %d fragrances\n", size);
            return 1;
        }
    }
    // The sizes take turns, so a change in the machine's load falls on all of them.
    for (int run = 0; run < kRepetitions; ++run) {
        for (size_t i = 0; i < std::size(kSizes); ++i) {
            Kiosk kiosk(bundles[i], documents[i]);
            if (!kiosk.send("tap goButton") || !kiosk.send("wait 2000")) {
                std::fprintf(stderr, "kivo_memory_bench: the kiosk did not start\n");
                return 1;
            }
            figures[i].idle.push_back(kiosk.residentMB());
            for (const char* step : kVisit) {
                if (!kiosk.send(step)) {
                    ++figures[i].failedSteps;
                }
            }
            kiosk.send("wait 2000");
            figures[i].visited.push_back(kiosk.residentMB());
        }
    }
    const double idleFloor = median(figures[0].idle);
    const double visitedFloor = median(figures[0].visited);
    std::printf("\nresident size (ratio of medians to %d fragrances)\n", kSizes[0]);
    for (size_t i = 0; i < std::size(kSizes); ++i) {
        std::printf("%d fragrances%s\n", kSizes[i],
                    figures[i].failedSteps > 0 ? "  (some steps of the visit found nothing to tap)" : "");
        printSpread("idle on home", figures[i].idle, idleFloor);
        printSpread("after every screen", figures[i].visited, visitedFloor);
        if (i == 0) {
            continue;
        }
        const std::string label = " (" + std::to_string(kSizes[i] / 1000) + "k / " +
                                  std::to_string(kSizes[0] / 1000) + "k fragrances)";
        bench::addRow("memory idle on home" + label, median(figures[i].idle) / idleFloor, kIdleAim);
        bench::addRow("memory after every screen" + label, median(figures[i].visited) / visitedFloor, kVisitedAim);
    }
    return 0;
}
