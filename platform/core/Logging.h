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

namespace kivo {

// `text` with the user information of every URL in it ("https://user:pass@host"
// and the like) replaced by "***", so that no password or user name of a
// configured address reaches a log.
QString withUrlUserInfoMasked(const QString& text);

// Passes every log line of the process through withUrlUserInfoMasked() before
// the handler installed so far writes it (Qt's own, or the journal's).
void installLogMasking();

}  // namespace kivo
