#pragma once

#include <QString>

namespace kivo {

// The customer's language code, read from the stored choice ("AppleLanguages")
// at every call: the first entry, cut to two characters ("en-GB" gives "en");
// "en" when nothing is stored. Not checked against the supported codes.
// Callable from any thread.
class LanguageUtil {
public:
    static QString userLanguage();
    // Stores `code` as the only entry of the choice and flushes the store.
    static void setUserLanguage(const QString& code);
    // Makes userLanguage() return `code` for this process only, without
    // reading or writing the stored choice (for tools that must not touch a
    // documents folder). A null code returns to the stored choice.
    static void setProcessLanguage(const QString& code);

    // Which of a record's four translated columns a code selects.
    enum class Column { Base, French, Dutch, German };
    static Column columnForLanguage(const QString& code);
    // Picks one of the four texts by that rule.
    static QString chooseText(const QString& code, const QString& base, const QString& fr, const QString& nl,
                              const QString& de);
};

}  // namespace kivo
