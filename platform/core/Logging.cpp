#include "platform/core/Logging.h"

// Debug lines (one per picture, per row) are off unless asked for, for
// example with QT_LOGGING_RULES="kivo.*.debug=true".

Q_LOGGING_CATEGORY(lcApp, "kivo.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStore, "kivo.store", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSync, "kivo.sync", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "kivo.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWheel, "kivo.wheel", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "kivo.platform", QtInfoMsg)

#include <QRegularExpression>

#include <cstdio>

namespace kivo {

namespace {

// The handler the masking one passes lines on to: Qt keeps one process-wide
// handler, so the chain is process-wide too.
QtMessageHandler gUnmasked = nullptr;

void maskingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString masked = withUrlUserInfoMasked(message);
    if (gUnmasked != nullptr) {
        gUnmasked(type, context, masked);
    } else {
        std::fprintf(stderr, "%s\n", qUtf8Printable(masked));
    }
}

}  // namespace

QString withUrlUserInfoMasked(const QString& text)
{
    // A scheme, "//", then the user information up to the "@" before the
    // host: nothing of the path, query or fragment, and no white space.
    static const QRegularExpression userInfo(QStringLiteral(R"(([A-Za-z][A-Za-z0-9+.\-]*://)[^/?#@\s"']+@)"));
    if (!text.contains(QLatin1Char('@'))) {
        return text;
    }
    QString masked = text;
    masked.replace(userInfo, QStringLiteral("\\1***@"));
    return masked;
}

void installLogMasking()
{
    const QtMessageHandler previous = qInstallMessageHandler(maskingHandler);
    if (previous != maskingHandler) {
        gUnmasked = previous;
    }
}

}  // namespace kivo
