/*
 * Counts and cuts by stepping a grapheme finder from the start of the text, so the cost grows with
 * the characters passed.
 */
#include "foundation/user_characters.h"

#include <QTextBoundaryFinder>

qsizetype characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) {
        ++count;
    }
    return count;
}

QString prefixCharacters(const QString& text, qsizetype count) {
    if (count <= 0) {
        return {};
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (finder.toNextBoundary() != -1) {
        // position() is an index in UTF-16 units: one surrogate-pair emoji gives left(2).
        if (++seen == count) {
            return text.left(finder.position());
        }
    }
    return text;
}
