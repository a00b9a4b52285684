#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// Spaces and tabs, as opposed to line breaks: the tab and every space separator (U+0020, U+00A0,
// U+3000, ...).
[[nodiscard]] bool isSpaceOrTab(QChar c);

// Line breaks: U+000A to U+000D, U+0085, U+2028 and U+2029.
[[nodiscard]] bool isLineBreak(QChar c);

// The lines of a text, split at every line-break character: a CR LF pair gives an empty line between
// its halves, and empty lines stay.
[[nodiscard]] QStringList linesOf(const QString& text);

// The text without the characters that `strip` accepts at either end.
template <typename Predicate>
[[nodiscard]] QString trimmedWhere(const QString& text, Predicate strip) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && strip(text[first])) {
        ++first;
    }
    while (last > first && strip(text[last - 1])) {
        --last;
    }
    return text.mid(first, last - first);
}

// The text without spaces and tabs at either end; line breaks stay.
[[nodiscard]] QString trimmedOfSpacesAndTabs(const QString& text);
