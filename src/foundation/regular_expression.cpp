#include "foundation/regular_expression.h"

RegularExpressionError::RegularExpressionError(QString pattern, QString engineMessage, qsizetype offset)
    : AppError(QStringLiteral("正規表現を解釈できません(%1$d文字目): %2$@"),
               QStringLiteral("The regular expression could not be read (at %1$d): %2$@"),
               {FormatArg(static_cast<int>(offset)), FormatArg(engineMessage)}),
      m_pattern(std::move(pattern)),
      m_engineMessage(std::move(engineMessage)),
      m_offset(offset) {}

QRegularExpression makeRegularExpression(const QString& pattern, QRegularExpression::PatternOptions options) {
    QRegularExpression expression(pattern, options | QRegularExpression::UseUnicodePropertiesOption);
    if (!expression.isValid()) {
        throw RegularExpressionError(pattern, expression.errorString(), expression.patternErrorOffset());
    }
    // Compiled (and just-in-time compiled) now, so that later matches from several threads share it.
    expression.optimize();
    return expression;
}

QString withoutUnpairedSurrogates(const QString& text) {
    const qsizetype size = text.size();
    qsizetype i = 0;
    // Most texts have none: find the first before copying anything.
    for (; i < size; ++i) {
        if (text[i].isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            break;
        }
    }
    if (i == size) {
        return text;
    }
    QString result = text;
    for (; i < size; ++i) {
        if (text[i].isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (text[i].isSurrogate()) {
            result[i] = QChar::ReplacementCharacter;
        }
    }
    return result;
}
