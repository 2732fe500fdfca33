#include "platform/core/Logging.h"

// Debug lines (one per picture, per row) are off unless asked for, for
// example with QT_LOGGING_RULES="kivo.*.debug=true".

Q_LOGGING_CATEGORY(lcApp, "kivo.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStore, "kivo.store", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSync, "kivo.sync", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "kivo.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWheel, "kivo.wheel", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "kivo.platform", QtInfoMsg)
