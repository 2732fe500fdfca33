/*
 * Walks a tool's arguments as name and value pairs, handing each pair to a callback that may
 * refuse it. The parse result and help flag then decide whether the program ends, and with which
 * status. Token files are read into the caller's list.
 */
#include "tools/common/CommandLine.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace kivo::tools {

QStringList programArguments()
{
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return arguments;
}

std::optional<int> commandLineOutcome(const char* program, bool parsed, const QString& error, bool help,
                                      const QString& usage)
{
    // Tested before help, so a failed parse gives 2 even if help is set.
    if (!parsed) {
        std::fprintf(stderr, "%s: %s\n%s", program, qUtf8Printable(error), qUtf8Printable(usage));
        return 2;
    }
    if (help) {
        std::fputs(qUtf8Printable(usage), stdout);
        return 0;
    }
    return std::nullopt;
}

bool readOptionPairs(const QStringList& arguments, QString& error, bool& help, const TakeOption& take)
{
    help = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            help = true;
            // Pairs before --help have already gone to `take`; later arguments stay unchecked.
            return true;
        }
        // With "--seed 5 --size", i is 2 and the size 3, so "--size" is refused.
        if (i + 1 >= arguments.size()) {
            error = QStringLiteral("%1 needs a value, or is not an option").arg(arg);
            return false;
        }
        // The increment skips the value, so a "--help" in value position is passed on as a value.
        if (!take(arg, arguments[++i])) {
            return false;
        }
    }
    return true;
}

bool readTokenFile(const QString& path, QStringList& tokens, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot read the token file %1").arg(path);
        return false;
    }
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) {
            tokens.append(line.trimmed());
        }
    }
    return true;
}

}  // namespace kivo::tools
