#pragma once

#include <QString>

namespace kivo {

// Posted whenever the shared catalogue connection closes; every query service
// drops its cached statements.
inline const QString kDatabaseShutdownNotification = QStringLiteral("kDatabaseShutdownNotification");
// Posted when a downloaded catalogue has passed its check and is being installed.
inline const QString kDatabaseReplacedNotification = QStringLiteral("kDatabaseReplacedNotification");

}  // namespace kivo
