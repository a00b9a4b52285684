#pragma once

// The recognition patterns of the sentence parser and the small readers its stages share. Internal to
// the parser's files.
#include <QList>
#include <QRegularExpression>
#include <QRegularExpressionMatch>
#include <QString>
#include <QStringView>

#include <mutex>
#include <optional>
#include <vector>

namespace NaturalLanguageEventParser {

// One pattern, compiled through makeRegularExpression on first use and then shared by every call and
// thread (compiling some forty patterns on each keystroke would cost more than all the matching). Results
// are never cached. A pattern that does not compile finds nothing. Only for objects of static storage
// duration: each registers itself in all(), for the test that every one compiles.
class Pattern {
public:
    Pattern(QString source, QRegularExpression::PatternOptions options);
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    [[nodiscard]] QRegularExpressionMatch firstMatch(const QString& text) const;
    // Over a part of a text: "^" and "$" stand at the ends of the part.
    [[nodiscard]] QRegularExpressionMatch firstMatch(QStringView text) const;
    [[nodiscard]] QList<QRegularExpressionMatch> allMatches(const QString& text) const;

    [[nodiscard]] const QString& source() const { return m_source; }
    [[nodiscard]] bool compiles() const { return compiled() != nullptr; }

    [[nodiscard]] static const std::vector<const Pattern*>& all();

private:
    [[nodiscard]] const QRegularExpression* compiled() const;

    QString m_source;
    QRegularExpression::PatternOptions m_options;
    mutable std::once_flag m_once;
    mutable std::optional<QRegularExpression> m_compiled;
};

// A pattern with what its match stands for (days from today, an hour, a rule, minutes per unit).
template <typename Value>
struct PatternFor {
    const Pattern pattern;
    Value value;
};

constexpr QRegularExpression::PatternOptions kCaseInsensitive = QRegularExpression::CaseInsensitiveOption;
constexpr QRegularExpression::PatternOptions kNoOptions = QRegularExpression::NoPatternOption;

// A decimal integer: an optional sign and ASCII digits. Digits of other scripts, which "\d" admits, and
// the empty text are unreadable.
[[nodiscard]] std::optional<int> readInteger(const std::optional<QString>& text);

}  // namespace NaturalLanguageEventParser
