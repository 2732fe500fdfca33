/*
 * Turns the arguments of the sample command into options and has a demo catalogue written from
 * them. One pass over the arguments fills the options and the output path, and a wrong argument
 * ends it before anything is written. Exit status 2 stands for a wrong call, 1 for a failed write
 * and 0 for success.
 */
#include "tools/catalogue/SampleCommand.h"

#include "tools/catalogue/sample/SampleCatalogue.h"

#include <QElapsedTimer>

#include <cstdio>

namespace kivo::tools {

namespace {

void printUsage()
{
    std::fputs("usage: kivo-catalogue sample [--fragrances N] [--seed S] OUT.sqlite\n", stderr);
}

}  // namespace

int runSample(const QStringList& args)
{
    sample::SampleOptions options;
    QString out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--fragrances") || arg == QLatin1String("--seed")) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "kivo-catalogue sample: %s needs a value\n", qUtf8Printable(arg));
                printUsage();
                return 2;
            }
            bool ok = false;
            // The increment consumes the value, so the loop does not see it as an argument of its
            // own: after "--seed 5 a.sqlite" only a.sqlite is left for the output path.
            const QString& value = args[++i];
            if (arg == QLatin1String("--fragrances")) {
                const int n = value.toInt(&ok);
                if (!ok || n < 1 || n > 1000000) {
                    std::fprintf(stderr, "kivo-catalogue sample: --fragrances must be a number from 1 to 1000000\n");
                    return 2;
                }
                options.fragrances = n;
            } else {
                const quint64 seed = value.toULongLong(&ok);
                if (!ok) {
                    std::fprintf(stderr, "kivo-catalogue sample: --seed must be a non-negative number\n");
                    return 2;
                }
                options.seed = seed;
            }
        } else if (arg.startsWith(QLatin1String("--")) || !out.isEmpty()) {
            // Reached by an unknown option and also by a second path: with "a.sqlite b.sqlite" the
            // call stops at b.sqlite.
            std::fprintf(stderr, "kivo-catalogue sample: unexpected argument \"%s\"\n", qUtf8Printable(arg));
            printUsage();
            return 2;
        } else {
            out = arg;
        }
    }
    if (out.isEmpty()) {
        printUsage();
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    // The writer reports failure through its text, and an empty string means the catalogue was
    // written.
    const QString error = sample::writeSampleCatalogue(out, options);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "kivo-catalogue sample: %s\n", qUtf8Printable(error));
        return 1;
    }
    std::printf("wrote %s: %d fragrances, seed %llu, %.2f s\n", qUtf8Printable(out), options.fragrances,
                static_cast<unsigned long long>(options.seed), static_cast<double>(timer.elapsed()) / 1000.0);
    return 0;
}

}  // namespace kivo::tools
