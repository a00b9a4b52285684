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

// Composes `reading` letter by letter as the input method shows it while the keys are typed, then commits
// `converted`, what its conversion made of it: mozc shows "15-16ji" as «１５ー１６じ» and commits «１５−１６時»,
// with full-width digits and the minus sign U+2212.
inline void commitConversion(QWidget* widget, const QString& reading, const QString& converted) {
    for (qsizetype typed = 1; typed <= reading.size(); ++typed) {
        QInputMethodEvent composing(reading.left(typed), {});
        QCoreApplication::sendEvent(widget, &composing);
    }
    QInputMethodEvent committed(QString(), {});
    committed.setCommitString(converted);
    QCoreApplication::sendEvent(widget, &committed);
}

// Composes `word` letter by letter, committing nothing, and then commits it whole.
inline void commitWord(QWidget* widget, const QString& word) {
    commitConversion(widget, word, word);
}

// One piece the input method commits: a word («午後»), or "reading>converted" for a conversion
// («１５ー１６じ>１５−１６時»).
inline void commitPiece(QWidget* widget, const QString& piece) {
    const qsizetype arrow = piece.indexOf(QLatin1Char('>'));
    if (arrow < 0) {
        commitWord(widget, piece);
    } else {
        commitConversion(widget, piece.left(arrow), piece.mid(arrow + 1));
    }
}

// `typed` in pieces split at '|': a piece of ASCII is typed key by key, any other piece is committed by the
// input method as commitPiece reads it («日曜の|午後| |映画| |2時», «会議| |１５ー１６じ>１５−１６時»).
inline void typeAsUser(QWidget* widget, const QString& typed) {
    for (const QString& piece : typed.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        if (std::all_of(piece.begin(), piece.end(), [](QChar c) { return c.unicode() < 0x80; })) {
            QTest::keyClicks(widget, piece);
        } else {
            commitPiece(widget, piece);
        }
    }
}
