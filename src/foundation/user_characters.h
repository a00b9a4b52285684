#pragma once

#include <QString>

// Texts measured in user-perceived characters (grapheme clusters): an emoji with its modifiers, or a
// letter with its combining marks, counts as one and is never cut apart.

[[nodiscard]] qsizetype characterCount(const QString& text);

// The first `count` characters of `text`; the whole text when it has no more.
[[nodiscard]] QString prefixCharacters(const QString& text, qsizetype count);
