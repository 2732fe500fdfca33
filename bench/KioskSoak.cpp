// kivo_soak: the kiosk driven for minutes on end, as a shop day drives it,
// with its memory measured from outside. It starts `kivo --drive` on the
// offscreen platform in a scratch documents folder and repeats one round:
// pick a language on the intro, open the home screen, go back; every tenth
// round also a product link that matches nothing (its alert, OK) and the
// intro's details (its alert, OK). The kiosk's resident size is read from
// /proc every few seconds.
//
// The aim: after the first minute (start-up, caches filling) the size stays
// within 10% of what it was then, to the end. A growth that goes on with
// every visit is memory that popped screens and their pictures leave behind.
//
//   kivo_soak [--minutes M] [--kivo PATH] [--bundle DIR]
#include "bench/ResidentSize.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

class Driver {
public:
    explicit Driver(QProcess& process) : process_(process) {}

    // Sends one command and waits for its one-line answer; false when the
    // kiosk answered with an error or not at all.
    bool send(const QByteArray& command)
    {
        process_.write(command + '\n');
        QByteArray answer;
        // Lines that are no JSON answer (a wrapper's own output) are skipped.
        while (!answer.startsWith('{')) {
            while (!process_.canReadLine()) {
                if (!process_.waitForReadyRead(20000)) {
                    std::fprintf(stderr, "kivo_soak: no answer to \"%s\"\n", command.constData());
                    return false;
                }
            }
            answer = process_.readLine();
        }
        if (!answer.contains("\"ok\"")) {
            ++errors_;
            if (errors_ <= 5) {
                std::fprintf(stderr, "kivo_soak: \"%s\" answered %s", command.constData(), answer.constData());
            }
        }
        return true;
    }
    int errors() const { return errors_; }

private:
    QProcess& process_;
    int errors_ = 0;
};

struct Sample {
    double seconds;
    long kib;
    long rounds;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    double minutes = 10;
    QString kivo = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kivo"));
    QString bundle;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--minutes") && i + 1 < args.size()) {
            minutes = args.at(++i).toDouble();
        } else if (arg == QLatin1String("--kivo") && i + 1 < args.size()) {
            kivo = args.at(++i);
        } else if (arg == QLatin1String("--bundle") && i + 1 < args.size()) {
            bundle = args.at(++i);
        } else {
            std::fputs("usage: kivo_soak [--minutes M] [--kivo PATH] [--bundle DIR]\n", stderr);
            return 2;
        }
    }
    if (minutes <= 0) {
        minutes = 10;
    }

    QTemporaryDir documents;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KIVO_DATA_DIR"), documents.path());
    // The kiosk's diagnostic lines are not what this run measures.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("kivo.*.info=false;kivo.*.debug=false"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList kivoArgs{QStringLiteral("--drive")};
    if (!bundle.isEmpty()) {
        kivoArgs << QStringLiteral("--bundle") << bundle;
    }
    process.start(kivo, kivoArgs);
    if (!process.waitForStarted(10000)) {
        std::fprintf(stderr, "kivo_soak: cannot start %s\n", qUtf8Printable(kivo));
        return 2;
    }
    Driver driver(process);

    const QByteArray languages[] = {"language_101", "language_102", "language_103", "language_104"};
    const qint64 total = static_cast<qint64>(minutes * 60000);
    std::vector<Sample> samples;
    QElapsedTimer clock;
    clock.start();
    qint64 nextSample = 0;
    long rounds = 0;
    bool alive = true;
    while (alive && clock.elapsed() < total) {
        alive = driver.send("tap " + languages[rounds % 4]) && driver.send("tap goButton") &&
                driver.send("tap backButton");
        if (alive && rounds % 10 == 9) {
            alive = driver.send("open-url kivo://product?code=NO-SUCH-PRODUCT") && driver.send("tap alertButton_0") &&
                    driver.send("doubleTap broughtToYouLabel") && driver.send("tap alertButton_0");
        }
        ++rounds;
        if (clock.elapsed() >= nextSample) {
            samples.push_back({clock.elapsed() / 1000.0, kivo::bench::residentKiB(process.processId()), rounds});
            nextSample += 5000;
        }
    }
    samples.push_back({clock.elapsed() / 1000.0, kivo::bench::residentKiB(process.processId()), rounds});
    if (alive) {
        driver.send("quit");
    }
    process.closeWriteChannel();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (!alive) {
        std::fputs("kivo_soak: the kiosk stopped answering\n", stderr);
        return 1;
    }

    std::printf("%10s %12s %10s\n", "seconds", "RSS (MB)", "home visits");
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        if (i % 12 == 0 || i + 1 == samples.size()) {
            std::printf("%10.0f %12.1f %10ld\n", s.seconds, s.kib / 1024.0, s.rounds);
        }
    }
    // The first sample at or after one minute (or a tenth of a shorter run).
    const double settle = std::min(60.0, minutes * 6.0);
    const Sample* settled = &samples.back();
    for (const Sample& s : samples) {
        if (s.seconds >= settle) {
            settled = &s;
            break;
        }
    }
    const Sample& last = samples.back();
    long peak = 0;
    for (const Sample& s : samples) {
        if (s.seconds >= settled->seconds) {
            peak = std::max(peak, s.kib);
        }
    }
    // What the documents folder holds at the end: the analytics rotate at
    // their bound instead of growing with the run.
    QStringList files;
    for (const QFileInfo& file : QDir(documents.path()).entryInfoList(QDir::Files, QDir::Name)) {
        files << QStringLiteral("%1 %2 KB").arg(file.fileName()).arg((file.size() + 1023) / 1024);
    }
    std::printf("\ndocuments folder: %s\n", qUtf8Printable(files.join(QStringLiteral(", "))));

    const double growth = settled->kib > 0 ? 100.0 * double(last.kib - settled->kib) / double(settled->kib) : 0;
    const long visits = last.rounds - settled->rounds;
    std::printf("\nstart %.1f MB, after %.0f s %.1f MB, end %.1f MB (peak %.1f MB), %ld home visits, %d error answers\n",
                samples.front().kib / 1024.0, settled->seconds, settled->kib / 1024.0, last.kib / 1024.0,
                peak / 1024.0, last.rounds, driver.errors());
    std::printf("growth after %.0f s: %+.1f%% (%+.2f KB per home visit); aim within 10%%: %s\n", settled->seconds,
                growth, visits > 0 ? double(last.kib - settled->kib) / double(visits) : 0.0,
                std::abs(growth) <= 10.0 && 100.0 * double(peak - settled->kib) / double(settled->kib) <= 10.0
                    ? "holds"
                    : "does not hold");
    return 0;
}
