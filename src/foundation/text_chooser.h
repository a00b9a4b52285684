#pragma once

#include "foundation/printf_format.h"

#include <QString>

// Every user-visible text is written as a Japanese/English pair and chosen here at the moment it is
// shown: Japanese when Japanese is in effect, else the current table's translation of the English
// text, else the English text. Main thread only; no file access.

[[nodiscard]] QString L(const QString& ja, const QString& en);

// Chooses like L and formats the chosen text with the arguments (printf-style, no locale). In a
// right-to-left language each text argument is isolated (U+2068 ... U+2069), so that a name, a title or
// a path in another script reads as one piece and the text keeps the interface's direction.
[[nodiscard]] QString LfList(const QString& ja, const QString& en, const QList<FormatArg>& arguments);

template <typename... Args>
[[nodiscard]] QString Lf(const QString& ja, const QString& en, const Args&... arguments) {
    return LfList(ja, en, QList<FormatArg>{FormatArg(arguments)...});
}

// The same without isolating anything: for a text that becomes an event's data (its title or notes),
// which carries no marks of our interface's direction to other programs.
[[nodiscard]] QString LfPlainList(const QString& ja, const QString& en, const QList<FormatArg>& arguments);

template <typename... Args>
[[nodiscard]] QString LfPlain(const QString& ja, const QString& en, const Args&... arguments) {
    return LfPlainList(ja, en, QList<FormatArg>{FormatArg(arguments)...});
}

// The text between U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE.
[[nodiscard]] QString directionIsolated(const QString& text);

// The template for `count` (still holding its conversions): `ja` in Japanese, else the table's entry
// for the count's plural category ("<other>##few"), else its plain entry under `other`, else `one`
// for a count of 1 and `other` for any other count.
[[nodiscard]] QString Lplural(const QString& ja, const QString& one, const QString& other, qint64 count);

// The code of the language the texts are chosen in now ("ja", "en" or a table's).
[[nodiscard]] QString chosenLanguage();

// Whether the Japanese texts are shown (the chooser's flag, set up at its first use).
[[nodiscard]] bool isJapaneseUI();
