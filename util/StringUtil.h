#pragma once

#include <QString>

namespace kivo {

// Decodes a text column as SQLite's text-16 accessor returns it: native-order
// UTF-16 code units ending at the first zero unit. A null pointer (SQL NULL)
// gives a null QString; an empty text gives an empty, non-null one. Nothing is
// trimmed or normalised, and surrogate pairs stay pairs.
QString stringFromDBString(const void* utf16);

// Left-pads `text` to `length` characters by repeating `pad` from `startIndex`
// (wrapping round). A text that is already longer than `length` comes back
// unchanged: it is never cut.
QString stringByPaddingTheLeftToLength(const QString& text, qsizetype length, const QString& pad,
                                       qsizetype startIndex);

}  // namespace kivo
