#include "foundation/blank_trimming.h"

bool isSpaceOrTab(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedOfSpacesAndTabs(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isSpaceOrTab(text[first])) {
        ++first;
    }
    while (last > first && isSpaceOrTab(text[last - 1])) {
        --last;
    }
    return text.mid(first, last - first);
}
