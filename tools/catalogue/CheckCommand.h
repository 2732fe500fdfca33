#pragma once

#include <QStringList>

namespace kivo::tools {

// kivo-catalogue check FILE: applies the kiosk's acceptance check to a
// candidate catalogue (it must open as SQLite and have a data_update table)
// and reports what it holds. Exit status 0 when the kiosk would accept it,
// 1 when it would refuse it, 2 on wrong arguments.
int runCheck(const QStringList& args);

}  // namespace kivo::tools
