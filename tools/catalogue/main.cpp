// kivo-catalogue: command line for catalogue files.
//   kivo-catalogue check FILE
//   kivo-catalogue query --db FILE [--language CODE] OPERATION [ARG...]
//   kivo-catalogue sample [--fragrances N] [--seed S] OUT.sqlite

#include "tools/catalogue/CheckCommand.h"
#include "tools/catalogue/QueryCommand.h"
#include "tools/catalogue/SampleCommand.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

void printUsage()
{
    std::fputs("usage: kivo-catalogue check FILE\n"
               "       kivo-catalogue query --db FILE [--language CODE] OPERATION [ARG...]\n"
               "       kivo-catalogue sample [--fragrances N] [--seed S] OUT.sqlite\n",
               stderr);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        printUsage();
        return 2;
    }
    const QString command = args.takeFirst();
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
    printUsage();
    return 2;
}
