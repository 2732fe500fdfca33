#include "platform/core/MailAddress.h"

#include <QUrl>

#include <algorithm>

namespace kivo {

namespace {

constexpr int kMaxAddress = 254;  // the longest path a mail server must take
constexpr int kMaxLocalPart = 64;
constexpr int kMaxLabel = 63;

bool isAtomChar(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) {
        return true;
    }
    return QStringView(u"!#$%&'*+/=?^_`{|}~-").contains(c);
}

bool isValidLocalPart(const QString& local)
{
    if (local.isEmpty() || local.size() > kMaxLocalPart || local.startsWith(u'.') || local.endsWith(u'.') ||
        local.contains(QStringLiteral(".."))) {
        return false;
    }
    for (const QChar c : local) {
        if (c != u'.' && !isAtomChar(c)) {
            return false;
        }
    }
    return true;
}

bool isValidAsciiDomain(const QString& domain)
{
    const QStringList labels = domain.split(u'.');
    if (labels.size() < 2) {
        return false;
    }
    for (const QString& label : labels) {
        if (label.isEmpty() || label.size() > kMaxLabel || label.startsWith(u'-') || label.endsWith(u'-')) {
            return false;
        }
        for (const QChar c : label) {
            const char16_t u = c.unicode();
            const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
            if (!ok) {
                return false;
            }
        }
    }
    // The last label names a top-level domain, which is never all digits
    // (that would be a bare IP address, which customers do not have).
    const QString& top = labels.last();
    return std::any_of(top.begin(), top.end(), [](QChar c) { return !c.isDigit(); });
}

}  // namespace

std::optional<QString> MailAddress::normalized(const QString& text)
{
    for (const QChar c : text) {
        // Line breaks and other control characters could end a header or an
        // SMTP command early; they are refused wherever they stand.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            return std::nullopt;
        }
    }
    const QString address = text.trimmed();
    const qsizetype at = address.indexOf(u'@');
    if (at <= 0 || at != address.lastIndexOf(u'@')) {
        return std::nullopt;
    }
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    if (!isValidLocalPart(local) || domain.isEmpty()) {
        return std::nullopt;
    }
    // An internationalised domain travels in its ASCII ("xn--") form.
    QString asciiDomain = domain;
    const bool ascii = std::all_of(domain.begin(), domain.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        asciiDomain = QString::fromLatin1(QUrl::toAce(domain, QUrl::IgnoreIDNWhitelist));
    }
    if (!isValidAsciiDomain(asciiDomain)) {
        return std::nullopt;
    }
    QString result = local + u'@' + asciiDomain;
    if (result.size() > kMaxAddress) {
        return std::nullopt;
    }
    return result;
}

QString MailAddress::domainOf(const QString& address)
{
    const qsizetype at = address.lastIndexOf(u'@');
    return at < 0 ? QString() : address.mid(at + 1);
}

}  // namespace kivo
