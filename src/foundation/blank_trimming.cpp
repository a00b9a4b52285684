#include "foundation/blank_trimming.h"

bool isSpaceOrTab(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedOfSpacesAndTabs(const QString& text) {
    return trimmedWhere(text, isSpaceOrTab);
}
