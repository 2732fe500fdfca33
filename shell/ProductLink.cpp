#include "shell/ProductLink.h"

#include <QStringList>

namespace kivo {

QString ProductLink::scheme()
{
    return QStringLiteral("kivo");
}

QString ProductLink::productCode(const QUrl& link)
{
    if (!link.hasQuery()) {
        return {};
    }
    // Split the query as it travels, so that an encoded "=" inside the code
    // stays part of the code.
    const QStringList pieces = link.query(QUrl::FullyEncoded).split(QLatin1Char('='));
    if (pieces.size() < 2) {
        return {};
    }
    QString code = QUrl::fromPercentEncoding(pieces.at(1).toUtf8());
    return code.isNull() ? QStringLiteral("") : code;
}

}  // namespace kivo
