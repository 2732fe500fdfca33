#pragma once

#include <QString>

#include <optional>

namespace kivo {

// One e-mail address as a customer types it on the kiosk: "name@shop.example".
// Only the plain form is taken (a dot-atom local part of ASCII letters, digits
// and the usual symbols, one "@", a domain of two or more labels); display
// names, lists, quoted local parts, comments and line breaks are refused, so
// the text can go into a message header and the SMTP envelope unchanged.
class MailAddress {
public:
    // The address to use: `text` without surrounding blanks, its domain in
    // the ASCII form of internationalised names. Nothing when the text is not
    // exactly one valid address (any line break refuses it).
    static std::optional<QString> normalized(const QString& text);
    static bool isValid(const QString& text) { return normalized(text).has_value(); }
    // The part after the "@"; empty for a text without one.
    static QString domainOf(const QString& address);
};

}  // namespace kivo
