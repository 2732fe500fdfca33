#pragma once

#include <QStringList>

namespace kivo::tools {

// kivo-catalogue sample: returns the process exit status.
int runSample(const QStringList& args);

}  // namespace kivo::tools
