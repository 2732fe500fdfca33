#pragma once

#include "tools/service/LogStore.h"

#include <QList>

#include <optional>
#include <string>

namespace kivo::service {

// A log feed as the kiosk sends it: an array of objects with an integer
// "EntityID" of at most 64 bits, an "ActionType" the kiosk logs (1 to 6) and a
// string "CreatedOn" without a NUL character. Anything else refuses the whole
// feed, with the reason.
std::optional<QList<LogRecord>> parseLogFeed(const std::string& body, std::string& reason);

}  // namespace kivo::service
