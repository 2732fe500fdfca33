#pragma once

#include <QLoggingCategory>

// One logging category per subsystem. Fixed message texts go through these
// unchanged, so that staff and tests can look for them.
Q_DECLARE_LOGGING_CATEGORY(lcApp)       // "kivo.app"
Q_DECLARE_LOGGING_CATEGORY(lcStore)     // "kivo.store"
Q_DECLARE_LOGGING_CATEGORY(lcSync)      // "kivo.sync"
Q_DECLARE_LOGGING_CATEGORY(lcUi)        // "kivo.ui"
Q_DECLARE_LOGGING_CATEGORY(lcWheel)     // "kivo.wheel"
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)  // "kivo.platform"
