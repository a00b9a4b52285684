// The repeat stage of the sentence parser: "毎週", "隔週", "平日", «毎朝7時», «毎月第2火曜», «毎月最終金曜»,
// "毎年", the English words "daily", "weekly", "biweekly", "monthly", "yearly", and "every week", "every
// other week", "every weekday", "every monday" (the weekday stays for the date stage, as in «毎週月曜»), "the
// second tuesday of every month". Only the first phrase found is taken, and a Japanese one only as a word of
// its own
// ("毎日" of «毎日新聞» repeats nothing).
#include "foundation/blank_trimming.h"
#include "logic/natural_language_event_parser.h"
#include "logic/natural_language_patterns.h"

#include <algorithm>

namespace NaturalLanguageEventParser {

namespace {

const Pattern kMonthlyNthWeekday(
    QStringLiteral("毎月\\s*(?:第\\s*([1-5一二三四五１-５])|(最終|最後))\\s*([日月火水木金土])曜日?"),
    kNoOptions, {u"毎"});
// Groups: 1 the ordinal, 2 the weekday.
const Pattern kEnglishMonthlyNthWeekday(
    kWordStart +
        QStringLiteral("(?:the\\s+)?(first|second|third|fourth|fifth|last|1st|"
                       "2nd|3rd|4th|5th)\\s+") +
        englishWeekdayGroup() + QStringLiteral("\\s+of\\s+(?:every|each)\\s+month") + kWordEnd,
    kCaseInsensitive, {nullptr, {"month"}});

using RuleWords = PatternFor<RecurrenceRule>;

// An English repeat word stands between characters that are no Latin letters and no hyphens: "weekly" of
// "biweekly" or "bi-monthly" repeats nothing of its own.
const QString kRuleWordStart = QStringLiteral("(?<![\\p{Latin}\\-\\x{2010}\\x{2011}])");
const QString kRuleWordEnd = QStringLiteral("(?![\\p{Latin}\\-\\x{2010}\\x{2011}])");

// The words of a rule in Japanese, then English words and phrases of whole words ("every week" but not
// "every weekend"). `needs`: a character that every alternative holds.
RuleWords ruleWords(const char16_t* words, const QString& englishPhrases, RecurrenceRule rule,
                    const char16_t* needs) {
    return {Pattern(QString::fromUtf16(words) + QStringLiteral("|") + kRuleWordStart + QStringLiteral("(?:") +
                        englishPhrases + QStringLiteral(")") + kRuleWordEnd,
                    kCaseInsensitive, {needs}),
            rule};
}

// "every" before a weekday name, which is left for the date stage.
const QString kBeforeWeekday = QStringLiteral("(?=\\s+") + englishWeekdayGroup(false) + QStringLiteral(")");

// Tried in this order after the monthly weekday forms.
const RuleWords kRuleWords[] = {
    ruleWords(u"隔週(?:間)?",
              QStringLiteral("bi-?weekly|every\\s+other\\s+week|every\\s+other") + kBeforeWeekday,
              RecurrenceRule::biweekly, u"隔rw"),
    ruleWords(u"(毎(週|日))?平日(毎日)?", QStringLiteral("every\\s+weekday"), RecurrenceRule::weekdays,
              u"平y"),
    // «毎朝7時», «毎晩10時»: only "毎" goes here; the period word stays with its time, which it reads.
    ruleWords(u"毎日|毎(?=[朝晩夜]\\s*\\d{1,2}(?::\\d{2}|時))", QStringLiteral("everyday|every\\s+day|daily"),
              RecurrenceRule::daily, u"毎y"),
    ruleWords(u"毎週", QStringLiteral("weekly|every\\s+week|every") + kBeforeWeekday, RecurrenceRule::weekly,
              u"毎y"),
    ruleWords(u"毎月", QStringLiteral("monthly|every\\s+month"), RecurrenceRule::monthly, u"毎y"),
    ruleWords(u"毎年", QStringLiteral("yearly|annually|every\\s+year"), RecurrenceRule::yearly, u"毎y"),
};

constexpr int kLastOrdinal = -1;
constexpr int kMonthsSearched = 14;

int englishOrdinal(QStringView word) {
    if (lowersTo(word, QLatin1StringView("last"))) {
        return kLastOrdinal;
    }
    static const char* const kOrdinals[][2] = {
        {"first", "1st"}, {"second", "2nd"}, {"third", "3rd"}, {"fourth", "4th"}, {"fifth", "5th"}};
    for (int i = 0; i < 5; ++i) {
        if (lowersTo(word, QLatin1StringView(kOrdinals[i][0])) ||
            lowersTo(word, QLatin1StringView(kOrdinals[i][1]))) {
            return i + 1;
        }
    }
    return 1;
}

// The first day of a monthly weekday rule, from today.
std::optional<QDateTime> firstMonthlyDate(int ordinal, int weekday, const QDateTime& now,
                                          const AppCalendar& calendar) {
    const QDateTime today = calendar.startOfDay(now);
    return today.isValid() ? nthWeekdayDate(ordinal, weekday, today, calendar) : std::nullopt;
}

// The first match of a rule's words that stands as a word; "毎" taken from «毎朝7時» is judged with the
// period word it leaves, as «毎朝».
Match firstRuleMatch(const Pattern& pattern, const WorkingText& text) {
    for (const Match& match : pattern.allMatches(text)) {
        const qsizetype end =
            match.capturedView() == QStringView(u"毎") ? match.capturedEnd() + 1 : match.capturedEnd();
        if (standsAsWord(text.text(), match.capturedStart(), end)) {
            return match;
        }
    }
    return Match();
}

}  // namespace

int ordinalNumber(std::optional<QStringView> text) {
    if (!text) {
        return 1;
    }
    // The first character after any blanks.
    const auto found = std::find_if_not(text->begin(), text->end(), isSpaceOrTab);
    if (found == text->end()) {
        return 1;
    }
    const QChar first = *found;
    if (const std::optional<int> ascii = readInteger(QStringView(&first, 1))) {
        return *ascii;
    }
    if (first >= QChar(u'０') && first <= QChar(u'５')) {
        return first.unicode() - u'０';
    }
    static constexpr QStringView kKanji = u"一二三四五";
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
    const Match nth = firstMatchAsWord(kMonthlyNthWeekday, text);
    if (nth.hasMatch()) {
        const int weekday = weekdayNumber(captureGroup(nth, 3).value_or(QStringView()));
        const int ordinal = captureGroup(nth, 2) ? kLastOrdinal : ordinalNumber(captureGroup(nth, 1));
        if (const std::optional<QDateTime> first = firstMonthlyDate(ordinal, weekday, now, calendar)) {
            blankOut(nth.capturedStart(), nth.capturedEnd(), text);
            return {RecurrenceRule::monthlyNthWeekday, first};
        }
    }
    const Match englishNth = kEnglishMonthlyNthWeekday.firstMatch(text);
    if (englishNth.hasMatch()) {
        const int weekday = englishWeekdayNumber(captureGroup(englishNth, 2).value_or(QStringView()));
        const int ordinal = englishOrdinal(captureGroup(englishNth, 1).value_or(QStringView()));
        if (const std::optional<QDateTime> first = firstMonthlyDate(ordinal, weekday, now, calendar)) {
            blankOut(englishNth.capturedStart(), englishNth.capturedEnd(), text);
            return {RecurrenceRule::monthlyNthWeekday, first};
        }
    }
    for (const RuleWords& words : kRuleWords) {
        const Match match = firstRuleMatch(words.pattern, text);
        if (match.hasMatch()) {
            blankOut(match.capturedStart(), match.capturedEnd(), text);
            return {words.value, std::nullopt};
        }
    }
    return {};
}

}  // namespace NaturalLanguageEventParser
