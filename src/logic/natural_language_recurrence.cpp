// The repeat stage of the sentence parser: "毎週", "隔週", "平日", «毎月第2火曜», «毎月最終金曜», "毎年"
// and the English "daily", "weekly", "monthly", "yearly". Only the first phrase found is taken.
#include "foundation/blank_trimming.h"
#include "logic/natural_language_event_parser.h"
#include "logic/natural_language_patterns.h"

namespace NaturalLanguageEventParser {

namespace {

const Pattern kMonthlyNthWeekday(
    QStringLiteral("毎月\\s*(?:第\\s*([1-5一二三四五１-５])|(最終|最後))\\s*([日月火水木金土])曜日?"),
    kNoOptions);

using RuleWords = PatternFor<RecurrenceRule>;

RuleWords ruleWords(const char16_t* pattern, RecurrenceRule rule) {
    return {Pattern(QString::fromUtf16(pattern), kCaseInsensitive), rule};
}

// Tried in this order after the monthly weekday form; the English words match anywhere ("biweekly" reads
// as "weekly").
const RuleWords kRuleWords[] = {
    ruleWords(u"隔週(?:間)?", RecurrenceRule::biweekly),
    ruleWords(u"(毎(週|日))?平日(毎日)?", RecurrenceRule::weekdays),
    ruleWords(u"毎日|everyday|every day|daily", RecurrenceRule::daily),
    ruleWords(u"毎週|weekly", RecurrenceRule::weekly),
    ruleWords(u"毎月|monthly", RecurrenceRule::monthly),
    ruleWords(u"毎年|yearly|annually", RecurrenceRule::yearly),
};

constexpr int kLastOrdinal = -1;
constexpr int kMonthsSearched = 14;

}  // namespace

int ordinalNumber(const std::optional<QString>& text) {
    if (!text) {
        return 1;
    }
    const QString trimmed = trimmedOfSpacesAndTabs(*text);
    if (trimmed.isEmpty()) {
        return 1;
    }
    const QChar first = trimmed[0];
    if (const std::optional<int> ascii = readInteger(QString(first))) {
        return *ascii;
    }
    if (first >= QChar(u'０') && first <= QChar(u'５')) {
        return first.unicode() - u'０';
    }
    static const QString kKanji = QStringLiteral("一二三四五");
    const qsizetype kanji = kKanji.indexOf(first);
    return kanji >= 0 ? int(kanji) + 1 : 1;
}

std::optional<QDateTime> nthWeekdayDate(int ordinal, int weekday, const QDateTime& from,
                                        const AppCalendar& calendar) {
    for (int offset = 0; offset < kMonthsSearched; ++offset) {
        const QDateTime inMonth = calendar.addMonths(from, offset);
        if (!inMonth.isValid()) {
            continue;
        }
        const QDate monthDate = calendar.dateOf(inMonth);
        const QDate firstOfMonth = AppCalendar::lenientDate(monthDate.year(), monthDate.month(), 1);
        const int days = AppCalendar::daysInMonth(monthDate.year(), monthDate.month());
        if (!firstOfMonth.isValid() || days == 0) {
            continue;
        }
        const int first = ((weekday - AppCalendar::weekday(firstOfMonth) + 7) % 7) + 1;
        int day = 0;
        if (ordinal == kLastOrdinal) {
            day = first;
            while (day + 7 <= days) {
                day += 7;
            }
        } else {
            day = first + (ordinal - 1) * 7;
            if (day > days) {
                continue;
            }
        }
        const QDate date = AppCalendar::lenientDate(monthDate.year(), monthDate.month(), day);
        const QDateTime candidate = date.isValid() ? calendar.startOfDay(date) : QDateTime();
        if (candidate.isValid() && candidate >= from) {
            return candidate;
        }
    }
    return std::nullopt;
}

RecurrenceResult extractRecurrence(WorkingText& text, const QDateTime& now, const AppCalendar& calendar) {
    const QRegularExpressionMatch nth = kMonthlyNthWeekday.firstMatch(text.text());
    if (nth.hasMatch()) {
        const int weekday = weekdayNumber(captureGroup(nth, 3).value_or(QString()));
        const int ordinal = captureGroup(nth, 2) ? kLastOrdinal : ordinalNumber(captureGroup(nth, 1));
        const QDateTime today = calendar.startOfDay(now);
        const std::optional<QDateTime> first =
            today.isValid() ? nthWeekdayDate(ordinal, weekday, today, calendar) : std::nullopt;
        if (first) {
            blankOut(nth.capturedStart(), nth.capturedEnd(), text);
            return {RecurrenceRule::monthlyNthWeekday, first};
        }
    }
    for (const RuleWords& words : kRuleWords) {
        const QRegularExpressionMatch match = words.pattern.firstMatch(text.text());
        if (match.hasMatch()) {
            blankOut(match.capturedStart(), match.capturedEnd(), text);
            return {words.value, std::nullopt};
        }
    }
    return {};
}

}  // namespace NaturalLanguageEventParser
