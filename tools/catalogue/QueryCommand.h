#pragma once

#include <QStringList>

namespace kivo::tools {

// kivo-catalogue query --db FILE [--language CODE] OPERATION [ARG...]
//
// Runs one query operation on a catalogue file opened read-only and prints
// the result records as JSON lines on standard output: one object per record,
// "null" for a single-record lookup that finds nothing, nothing for an empty
// list. CODE (default "en") is both the language argument and the user
// language for this process; no documents folder is read or written.
// Returns 0 on success and 2, with a message on standard error, for an unknown
// operation, wrong arguments or a file that is not a readable catalogue.
int runQuery(const QStringList& args);

}  // namespace kivo::tools
