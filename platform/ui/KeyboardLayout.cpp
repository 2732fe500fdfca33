/*
 * Turns a language code and a field type into rows of key descriptions; it makes no widgets.
 * forLanguage first reduces the code to one it knows, then adds the rows from top to bottom, with
 * small helpers turning characters into specs. Names come from keyName for the character keys and
 * are given directly for the two command keys. The result depends on nothing but the arguments.
 */
#include "platform/ui/KeyboardLayout.h"

#include <QHash>

namespace kivo {

namespace {

// HTML entity names of the characters the keyboards type beyond a to z and
// 0 to 9.
const QHash<QChar, QString>& entityNames()
{
    // Looked up with the lower-case character, so a new entry must be keyed by the lower-case
    // form. The table is built on first use and kept.
    static const QHash<QChar, QString> names{
        {QChar(0x00e9), QStringLiteral("eacute")}, {QChar(0x00e8), QStringLiteral("egrave")},
        {QChar(0x00ea), QStringLiteral("ecirc")},  {QChar(0x00eb), QStringLiteral("euml")},
        {QChar(0x00e0), QStringLiteral("agrave")}, {QChar(0x00e2), QStringLiteral("acirc")},
        {QChar(0x00e4), QStringLiteral("auml")},   {QChar(0x00e7), QStringLiteral("ccedil")},
        {QChar(0x00f4), QStringLiteral("ocirc")},  {QChar(0x00f6), QStringLiteral("ouml")},
        {QChar(0x00ee), QStringLiteral("icirc")},  {QChar(0x00ef), QStringLiteral("iuml")},
        {QChar(0x00f9), QStringLiteral("ugrave")}, {QChar(0x00fb), QStringLiteral("ucirc")},
        {QChar(0x00fc), QStringLiteral("uuml")},   {QChar(0x0153), QStringLiteral("oelig")},
        {QChar(0x00df), QStringLiteral("szlig")},  {QChar('&'), QStringLiteral("amp")},
        {QChar('\''), QStringLiteral("apos")},     {QChar('-'), QStringLiteral("hyphen")},
        {QChar('.'), QStringLiteral("period")},    {QChar(' '), QStringLiteral("space")},
        {QChar('@'), QStringLiteral("at")},        {QChar('_'), QStringLiteral("lowbar")},
    };
    return names;
}

KeyboardKeySpec characterKey(QChar c, qreal units = 1.0)
{
    KeyboardKeySpec key;
    key.kind = KeyboardKeySpec::Kind::Character;
    key.text = QString(c);
    key.label = QString(c);
    key.name = KeyboardLayout::keyName(c);
    key.units = units;
    return key;
}

// A key that types nothing: backspace or the key that hides the keyboard.
KeyboardKeySpec commandKey(KeyboardKeySpec::Kind kind, const QString& label, const QString& name, qreal units)
{
    KeyboardKeySpec key;
    key.kind = kind;
    key.label = label;
    key.name = name;
    key.units = units;
    return key;
}

QList<KeyboardKeySpec> characterRow(const QString& characters)
{
    QList<KeyboardKeySpec> row;
    for (QChar c : characters) {
        row.append(characterKey(c));
    }
    return row;
}

// The three letter rows of each physical layout.
QStringList letterRows(const QString& code)
{
    if (code == QLatin1String("fr")) {
        return {QStringLiteral("azertyuiop"), QStringLiteral("qsdfghjklm"), QStringLiteral("wxcvbn")};
    }
    if (code == QLatin1String("de")) {
        return {QStringLiteral("qwertzuiop"), QStringLiteral("asdfghjkl"), QStringLiteral("yxcvbnm")};
    }
    return {QStringLiteral("qwertyuiop"), QStringLiteral("asdfghjkl"), QStringLiteral("zxcvbnm")};
}

QString knownLanguage(const QString& code)
{
    // The match is exact and case-sensitive: "fr" stays, while "FR" or "fr_BE" becomes "en".
    for (const char* known : {"en", "fr", "nl", "de"}) {
        if (code == QLatin1String(known)) {
            return code;
        }
    }
    return QStringLiteral("en");
}

}  // namespace

// A code without accents of its own gives an empty string, which forLanguage takes as no row at
// all.
QString KeyboardLayout::accentedLetters(const QString& code)
{
    if (code == QLatin1String("fr")) {
        return QStringLiteral("éèêàâçôîïëùûœ");
    }
    if (code == QLatin1String("de")) {
        return QStringLiteral("äöüß");
    }
    if (code == QLatin1String("nl")) {
        return QStringLiteral("éëï");
    }
    return {};
}

QString KeyboardLayout::keyName(QChar c)
{
    const QChar lower = c.toLower();
    // Plain a to z and the digits pass here; accented letters fall through to the table. 'A' and
    // 'a' both give "key_a".
    if ((lower >= QLatin1Char('a') && lower <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
        return QStringLiteral("key_") + lower;
    }
    const auto found = entityNames().constFind(lower);
    if (found != entityNames().constEnd()) {
        return QStringLiteral("key_") + *found;
    }
    // The fallback uses the character as passed, not its lower-case form: U+00D1 gives "key_u00d1"
    // and U+00F1 gives "key_u00f1".
    return QStringLiteral("key_u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
}

KeyboardLayout KeyboardLayout::forLanguage(const QString& code, KeyboardType type)
{
    KeyboardLayout layout;
    // The layout records the code actually used, so an unknown code reads back as "en".
    layout.language = knownLanguage(code);
    layout.type = type;

    QList<KeyboardKeySpec> digits = characterRow(QStringLiteral("1234567890"));
    digits.append(
        commandKey(KeyboardKeySpec::Kind::Backspace, QStringLiteral("⌫"), QStringLiteral("key_backspace"), 1.5));
    layout.rows.append(digits);

    const QString accents = accentedLetters(layout.language);
    // Without accents the layout has five rows, otherwise six; an empty row is not added.
    if (!accents.isEmpty()) {
        layout.rows.append(characterRow(accents));
    }
    for (const QString& letters : letterRows(layout.language)) {
        layout.rows.append(characterRow(letters));
    }

    QList<KeyboardKeySpec> bottom = characterRow(QStringLiteral("&'-."));
    if (type == KeyboardType::EmailAddress) {
        bottom.append(characterKey(QLatin1Char('@')));
        bottom.append(characterKey(QLatin1Char('_')));
    }
    // At five units the space bar makes the bottom row 4 + 5 + 1.5 = 10.5 units wide, or 12.5 with
    // the two e-mail keys. Its label is cleared, but its text keeps the space to type.
    KeyboardKeySpec space = characterKey(QLatin1Char(' '), 5.0);
    space.label.clear();
    bottom.append(space);
    bottom.append(commandKey(KeyboardKeySpec::Kind::Hide, QStringLiteral("⌨ ▾"), QStringLiteral("key_hide"), 1.5));
    layout.rows.append(bottom);
    return layout;
}

QList<KeyboardKeySpec> KeyboardLayout::keys() const
{
    QList<KeyboardKeySpec> all;
    for (const auto& row : rows) {
        all.append(row);
    }
    return all;
}

}  // namespace kivo
