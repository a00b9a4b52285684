#pragma once

// Text typed into a widget as a user types it: Latin letters, digits and blanks key by key, and Japanese a
// word at a time, composed by the input method and then committed (which is when a field reports it).
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>

// Composes `word` letter by letter, committing nothing, and then commits it whole.
inline void commitWord(QWidget* widget, const QString& word) {
    for (qsizetype typed = 1; typed <= word.size(); ++typed) {
        QInputMethodEvent composing(word.left(typed), {});
        QCoreApplication::sendEvent(widget, &composing);
    }
    QInputMethodEvent committed(QString(), {});
    committed.setCommitString(word);
    QCoreApplication::sendEvent(widget, &committed);
}

// `typed` in pieces split at '|': a piece of ASCII is typed key by key, any other piece is a word committed
// by the input method («日曜の|午後| |映画| |2時»).
inline void typeAsUser(QWidget* widget, const QString& typed) {
    for (const QString& piece : typed.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        if (std::all_of(piece.begin(), piece.end(), [](QChar c) { return c.unicode() < 0x80; })) {
            QTest::keyClicks(widget, piece);
        } else {
            commitWord(widget, piece);
        }
    }
}
