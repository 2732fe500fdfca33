#pragma once

#include <QStringList>

namespace kivo::tools {

// kivo-catalogue query: returns the process exit status.
int runQuery(const QStringList& args);

}  // namespace kivo::tools
