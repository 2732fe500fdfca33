#pragma once

#include <QDateTime>
#include <QString>

namespace kivo {

// Dates as the device's locale writes them, through ICU.
class DateStyle {
public:
    // The medium date style and the medium time style of `localeName` (the
    // current locale when empty), in the device's time zone: "Dec 20, 2026,
    // 9:35:40 PM" in en_US. Null for an invalid date.
    static QString mediumDateTime(const QDateTime& when, const QString& localeName = {});
};

}  // namespace kivo
