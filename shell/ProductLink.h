#pragma once

#include <QString>
#include <QUrl>

namespace kivo {

// Product-code links: another application opens the kiosk with a link whose
// query carries a shop product code, such as kivo://product?code=12345.
class ProductLink {
public:
    // The URL scheme that the desktop entry registers for these links.
    static QString scheme();  // "kivo"

    // The product code of a link: the query text split at every "=", the
    // second piece, percent-decoded (the parameter name before the first "="
    // is not looked at, so "a=b=c" gives "b"). Null when the link has no
    // query or its query holds no "=".
    static QString productCode(const QUrl& link);
};

}  // namespace kivo
