#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kivo::tools {

// The program's arguments after its name; needs the QCoreApplication.
QStringList programArguments();

// What a tool does once its command line is parsed: on a bad option it prints
// "<program>: <error>" and the usage to standard error and gives the exit
// status 2; after --help it prints the usage to standard output and gives 0;
// otherwise it gives none and the program goes on.
std::optional<int> commandLineOutcome(const char* program, bool parsed, const QString& error, bool help,
                                      const QString& usage);

// Parses the program's arguments into `options` with the tool's own parser
// (false with `error` set on a bad option, `help` set for --help) and gives
// the exit status the program ends with, as commandLineOutcome() does.
template <typename Options>
std::optional<int> readCommandLine(const char* program, Options& options,
                                   bool (*parse)(const QStringList&, Options&, QString&, bool&), const QString& usage)
{
    QString error;
    bool help = false;
    const bool parsed = parse(programArguments(), options, error, help);
    return commandLineOutcome(program, parsed, error, help, usage);
}

// Walks a command line of "--name value" pairs, where --help (or -h) stands
// alone and ends the walk with `help` set. Each pair goes to `take`, which
// returns false with `error` set to refuse it. False, with `error` set, on a
// name without a value or on a refused pair.
using TakeOption = std::function<bool(const QString& name, const QString& value)>;
bool readOptionPairs(const QStringList& arguments, QString& error, bool& help, const TakeOption& take);

// Appends the tokens of a token file (one a line; white space around them and
// empty lines are dropped) to `tokens`. False, with `error` set, when the file
// cannot be read.
bool readTokenFile(const QString& path, QStringList& tokens, QString& error);

}  // namespace kivo::tools
