#pragma once

#include <QChar>
#include <QList>
#include <QString>

namespace kivo {

// What a text field asks of the on-screen keyboard: the keys for names
// (letters, digits, & ' - . and space), or those plus "@" and "_" for an
// e-mail address.
enum class KeyboardType { Default, EmailAddress };

// One key of the on-screen keyboard.
struct KeyboardKeySpec {
    enum class Kind { Character, Backspace, Hide };

    Kind kind = Kind::Character;
    // What the key types (a character key; " " for the space bar).
    QString text;
    // What the key shows.
    QString label;
    // The object name the remote driver taps it by (see keyName()).
    QString name;
    // Its width in key units (one unit is a letter key).
    qreal units = 1.0;
};

// The rows of keys of one language's keyboard, top to bottom: digits, the
// language's accented letters (a row of their own; English has none), the
// three letter rows of its physical layout (English and Dutch QWERTY, French
// AZERTY, German QWERTZ) and the bottom row with the punctuation of names,
// the space bar and the key that hides the keyboard. Backspace ends the
// digit row. A code the kiosk has no layout for gets the English one.
struct KeyboardLayout {
    QString language;
    KeyboardType type = KeyboardType::Default;
    QList<QList<KeyboardKeySpec>> rows;

    static KeyboardLayout forLanguage(const QString& code, KeyboardType type = KeyboardType::Default);

    // The accented letters a language types, in the order of its row.
    static QString accentedLetters(const QString& code);

    // The object name of the key that types `c`: "key_" and the letter or
    // digit itself for a to z and 0 to 9; otherwise "key_" and the HTML
    // entity name of the character ("key_eacute", "key_szlig", "key_oelig",
    // "key_amp", "key_apos", "key_hyphen", "key_period", "key_space",
    // "key_at", "key_lowbar"), or "key_u" and its hexadecimal code point for
    // a character without one. The two command keys are "key_backspace"
    // and "key_hide".
    static QString keyName(QChar c);

    // Every key, row after row.
    QList<KeyboardKeySpec> keys() const;
};

}  // namespace kivo
