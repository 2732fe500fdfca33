/*
 * Formats a timestamp through ICU's C API, and hands over to Qt's own short format whenever ICU
 * cannot open a formatter or fill the buffer.
 */
#include "platform/core/DateStyle.h"

#include <QLocale>

#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <array>

namespace kivo {

QString DateStyle::mediumDateTime(const QDateTime& when, const QString& localeName)
{
    if (!when.isValid()) {
        return {};
    }
    const QByteArray locale = (localeName.isEmpty() ? QLocale().name() : localeName).toUtf8();
    UErrorCode status = U_ZERO_ERROR;
    // A null zone asks ICU for the device's own.
    UDateFormat* format = udat_open(UDAT_MEDIUM, UDAT_MEDIUM, locale.constData(), nullptr, -1, nullptr, 0, &status);
    if (U_FAILURE(status) || format == nullptr) {
        return QLocale(QString::fromUtf8(locale)).toString(when.toLocalTime(), QLocale::ShortFormat);
    }
    std::array<UChar, 128> buffer{};
    // udat_open may leave a warning here, which U_FAILURE lets through; udat_format gets a fresh
    // status of its own.
    status = U_ZERO_ERROR;
    const int32_t length = udat_format(format, static_cast<UDate>(when.toMSecsSinceEpoch()), buffer.data(),
                                       static_cast<int32_t>(buffer.size()), nullptr, &status);
    udat_close(format);
    // A text longer than 128 units counts as a failure too, so it takes the Qt path rather than
    // being cut short.
    if (U_FAILURE(status) || length <= 0) {
        return QLocale(QString::fromUtf8(locale)).toString(when.toLocalTime(), QLocale::ShortFormat);
    }
    return QString(reinterpret_cast<const QChar*>(buffer.data()), length);
}

}  // namespace kivo
