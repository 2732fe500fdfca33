#pragma once

#include <QStringList>

namespace kivo::tools {

// kivo-catalogue check FILE: applies the kiosk's acceptance check to a
// candidate catalogue (CatalogueCheck::check: it opens as SQLite, passes the
// integrity check, has every table the kiosk reads, a date in data_update and
// at least one fragrance) and reports the reason of a refusal or what it holds. Exit status 0 when the kiosk would accept it,
// 1 when it would refuse it, 2 on wrong arguments.
int runCheck(const QStringList& args);

}  // namespace kivo::tools
