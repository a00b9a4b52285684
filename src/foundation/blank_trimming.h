#pragma once

#include <QChar>
#include <QString>

// Spaces and tabs, as opposed to line breaks: the tab and every space separator (U+0020, U+00A0,
// U+3000, ...).
[[nodiscard]] bool isSpaceOrTab(QChar c);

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
