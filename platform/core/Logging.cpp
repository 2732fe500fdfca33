#include "platform/core/Logging.h"

Q_LOGGING_CATEGORY(lcApp, "kivo.app")
Q_LOGGING_CATEGORY(lcStore, "kivo.store")
Q_LOGGING_CATEGORY(lcSync, "kivo.sync")
Q_LOGGING_CATEGORY(lcUi, "kivo.ui")
Q_LOGGING_CATEGORY(lcWheel, "kivo.wheel")
Q_LOGGING_CATEGORY(lcPlatform, "kivo.platform")
