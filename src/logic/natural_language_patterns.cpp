#include "logic/natural_language_patterns.h"

#include "foundation/regular_expression.h"

namespace NaturalLanguageEventParser {

namespace {

std::vector<const Pattern*>& registry() {
    static std::vector<const Pattern*> patterns;
    return patterns;
}

}  // namespace

Pattern::Pattern(QString source, QRegularExpression::PatternOptions options)
    : m_source(std::move(source)), m_options(options) {
    registry().push_back(this);
}

const std::vector<const Pattern*>& Pattern::all() {
    return registry();
}

const QRegularExpression* Pattern::compiled() const {
    std::call_once(m_once, [this] {
        try {
            m_compiled = makeRegularExpression(m_source, m_options);
        } catch (const RegularExpressionError&) {
            m_compiled.reset();
        }
    });
    return m_compiled ? &*m_compiled : nullptr;
}

QRegularExpressionMatch Pattern::firstMatch(const QString& text) const {
    const QRegularExpression* expression = compiled();
    return expression ? expression->match(text) : QRegularExpressionMatch();
}

QRegularExpressionMatch Pattern::firstMatch(QStringView text) const {
    const QRegularExpression* expression = compiled();
    return expression ? expression->match(text) : QRegularExpressionMatch();
}

QList<QRegularExpressionMatch> Pattern::allMatches(const QString& text) const {
    QList<QRegularExpressionMatch> matches;
    if (const QRegularExpression* expression = compiled()) {
        for (QRegularExpressionMatchIterator it = expression->globalMatch(text); it.hasNext();) {
            matches.append(it.next());
        }
    }
    return matches;
}

std::optional<int> readInteger(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    qsizetype i = (text->front() == QLatin1Char('+') || text->front() == QLatin1Char('-')) ? 1 : 0;
    if (i == text->size()) {
        return std::nullopt;
    }
    for (qsizetype j = i; j < text->size(); ++j) {
        const char16_t c = (*text)[j].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    bool ok = false;
    const int value = text->toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace NaturalLanguageEventParser
