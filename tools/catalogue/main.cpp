// kivo-catalogue: command line for catalogue files.
//   kivo-catalogue check FILE
//   kivo-catalogue query --db FILE [--language CODE] OPERATION [ARG...]
//   kivo-catalogue sample [--fragrances N] [--seed S] OUT.sqlite
//   kivo-catalogue --help

#include "tools/catalogue/CheckCommand.h"
#include "tools/catalogue/QueryCommand.h"
#include "tools/catalogue/SampleCommand.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// The caller picks the stream: requested help goes to standard output with status 0, while a wrong
// call gets the same text on standard error with status 2.
void printUsage(FILE* to)
{
    std::fputs("usage: kivo-catalogue check FILE\n"
               "       kivo-catalogue query --db FILE [--language CODE] OPERATION [ARG...]\n"
               "       kivo-catalogue sample [--fragrances N] [--seed S] OUT.sqlite\n"
               "       kivo-catalogue --help\n"
               "\n"
               "  check   applies the kiosk's acceptance check to a catalogue file and reports\n"
               "  query   runs one of the kiosk's query operations and prints its records as\n"
               "          JSON lines (see docs/catalogue-tool.md for the operations)\n"
               "  sample  writes the demo catalogue\n",
               to);
}

}  // namespace

int main(int argc, char** argv)
{
    // The application object has to exist before arguments() is called, which reads the list from
    // it.
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    // The first entry is the program's own name; without it the list starts at the command.
    args.removeFirst();
    if (args.isEmpty()) {
        printUsage(stderr);
        return 2;
    }
    // Taking the command out leaves the subcommand only its own arguments: "sample --seed 5
    // a.sqlite" hands runSample three entries. The subcommand's return value becomes the exit
    // status.
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        printUsage(stdout);
        return 0;
    }
    if (command == QLatin1String("check")) {
        return kivo::tools::runCheck(args);
    }
    if (command == QLatin1String("query")) {
        return kivo::tools::runQuery(args);
    }
    if (command == QLatin1String("sample")) {
        return kivo::tools::runSample(args);
    }
    std::fprintf(stderr, "kivo-catalogue: unknown command \"%s\"\n", qUtf8Printable(command));
    printUsage(stderr);
    return 2;
}
