#pragma once

#include "foundation/app_error.h"

#include <QRegularExpression>
#include <QString>

// A pattern the regular-expression engine could not compile, with the engine's own message and the
// offset in the pattern where it stopped.
class RegularExpressionError : public AppError {
public:
    RegularExpressionError(QString pattern, QString engineMessage, qsizetype offset);

    [[nodiscard]] const QString& pattern() const { return m_pattern; }
    [[nodiscard]] const QString& engineMessage() const { return m_engineMessage; }
    [[nodiscard]] qsizetype offset() const { return m_offset; }

private:
    QString m_pattern;
    QString m_engineMessage;
    qsizetype m_offset;
};

// The compiled expression of a pattern, with Unicode rules always on: "\s" matches every white-space
// character (the ideographic space U+3000 among them), "\d" every decimal digit of any script, and the
// case-insensitive option folds beyond ASCII. Offsets of matches count UTF-16 units, as QString does.
// Throws RegularExpressionError when the pattern does not compile. The result is ready for matching from
// any thread.
[[nodiscard]] QRegularExpression makeRegularExpression(
    const QString& pattern, QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption);

// The text with every unpaired UTF-16 surrogate replaced by U+FFFD. A QString may hold one, and the
// engine then matches nothing anywhere in the text.
[[nodiscard]] QString withoutUnpairedSurrogates(const QString& text);
