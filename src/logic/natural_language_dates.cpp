// The date stage of the sentence parser: relative words ("明日", «3日後», "in 3 days"), weekdays («来週水曜»,
// «来週の金曜», "(金)", "next friday") and calendar dates («2025/4/1», «4月1日», «4/1», "1日», «来月20日»,
// «来年12月24日», "Dec 22"), each resolved to the midnight of its day. A Japanese word counts only as a word
// of its own: "明日" of «明日香さん» or «明日奈の», "きょう" of «きょうだい» or "日曜" of «日曜大工» names no
// day.
#include "logic/natural_language_event_parser.h"
#include "logic/natural_language_patterns.h"

namespace NaturalLanguageEventParser {

namespace {

const Pattern kBracketedWeekday(QStringLiteral("[（(]\\s*([日月火水木金土])(?:曜日?)?\\s*[)）]"),
                                kCaseInsensitive, {u"（("});
const Pattern kDaysLater(QStringLiteral("(\\d{1,3})\\s*日後"), kCaseInsensitive, {u"後"});
const Pattern kWeeksLater(QStringLiteral("(\\d{1,2})\\s*週間後"), kCaseInsensitive, {u"後"});
const Pattern kMonthsLater(QStringLiteral("(\\d{1,2})\\s*(?:ヶ月|か月|カ月)後"), kCaseInsensitive, {u"後"});
// "の" may join the week to its day: «来週の金曜» is «来週金曜».
const Pattern kWeekAndWeekday(QStringLiteral("(来週|再来週|今週|次)\\s*の?\\s*([日月火水木金土])曜日?"),
                              kCaseInsensitive, {u"週次"});
const Pattern kWeekday(QStringLiteral("([日月火水木金土])曜日?"), kCaseInsensitive, {u"曜"});
const Pattern kWeekAfterNext(QStringLiteral("再来週"), kCaseInsensitive, {u"再"});
const Pattern kNextWeek(QStringLiteral("来週"), kCaseInsensitive, {u"来"});
const Pattern kFullDate(QStringLiteral("(\\d{4})[/／年.\\-](\\d{1,2})[/／月.\\-](\\d{1,2})日?"),
                        kCaseInsensitive, {u"/／年.-", {}, true});
const Pattern kMonthDayInKanji(QStringLiteral("(\\d{1,2})月(\\d{1,2})日"), kCaseInsensitive,
                               {u"月", {}, true});
const Pattern kMonthSlashDay(QStringLiteral("(?<!\\d)(\\d{1,2})[/／](\\d{1,2})(?!\\d)"), kCaseInsensitive,
                             {u"/／", {}, true});
// «来月20日», «来月の20日»: group 1 the day.
const Pattern kDayOfNextMonth(QStringLiteral("来月\\s*の?\\s*(\\d{1,2})日(?!間|後)"), kCaseInsensitive,
                              {u"来", {}, true});
// «来年12月24日», «来年の1/5»: groups 1 the month, 2 the day.
const Pattern kDateOfNextYear(QStringLiteral("来年\\s*の?\\s*(\\d{1,2})(?:月|[/／])(\\d{1,2})(?:日|(?!\\d))"),
                              kCaseInsensitive, {u"来", {}, true});
const Pattern kDayOfMonth(QStringLiteral("(?<!\\d)(\\d{1,2})日(?!間|後)"), kCaseInsensitive,
                          {u"日", {}, true});

// English forms, each tried right after the Japanese form it mirrors.
Pattern englishCountLater(const char* unit) {
    return Pattern(kWordStart + QStringLiteral("in\\s+") + englishAmountGroups(false) +
                       QString::fromLatin1(unit) + QStringLiteral("s?") + kWordEnd,
                   kCaseInsensitive, {nullptr, {"in"}});
}
const Pattern kEnglishDaysLater = englishCountLater("day");
const Pattern kEnglishWeeksLater = englishCountLater("week");
const Pattern kEnglishMonthsLater = englishCountLater("month");
// Groups: 1 "next" or "this", 2 the weekday.
const Pattern kEnglishWeekAndWeekday(kWordStart + QStringLiteral("(next|this)\\s+") + englishWeekdayGroup(),
                                     kCaseInsensitive, {nullptr, {"next", "this"}});
const Pattern kEnglishNextWeek(kWordStart + QStringLiteral("next\\s+week") + kWordEnd, kCaseInsensitive,
                               {nullptr, {"next"}});
// A month name with a day, before or after it, and an optional year; a weekday name right before it is
// taken along and not compared, as a bracketed weekday is. Groups: month first: 1 month, 2 day, 3 year;
// day first: 4 day, 5 month, 6 year.
const QString kWeekdayBeforeDate =
    QStringLiteral("(?:") + englishWeekdayGroup(false) + QStringLiteral(",?\\s*)?");
const QString kOrdinalSuffix = QStringLiteral("(?:st|nd|rd|th)?") + kWordEnd;
const QString kYear = QStringLiteral("(?:,?\\s*((?:19|20)[0-9]{2})(?![0-9:]))?");
const Pattern kEnglishMonthDate(kWeekdayBeforeDate + englishMonthGroup() +
                                    QStringLiteral("\\s*(?<![0-9])([0-9]{1,2})") + kOrdinalSuffix +
                                    QStringLiteral("(?![0-9:])") + kYear + QStringLiteral("|") +
                                    kWeekdayBeforeDate +
                                    QStringLiteral("(?:the\\s+)?(?<![0-9.:/])([0-9]{1,2})") + kOrdinalSuffix +
                                    QStringLiteral("\\s*(?:of\\s+)?") + englishMonthGroup() + kYear,
                                kCaseInsensitive, {nullptr, englishMonthWords()});
// A weekday name alone; one that opens a month-name date belongs to that date.
const Pattern kEnglishWeekday(
    englishWeekdayGroup() + QStringLiteral("(?!,?\\s*(?:") + englishMonthGroup(false) +
        QStringLiteral("\\s*[0-9]|(?:the\\s+)?[0-9]{1,2}(?:st|nd|rd|th)?\\s*(?:of\\s+)?") +
        englishMonthGroup(false) + QStringLiteral("))"),
    kCaseInsensitive, {nullptr, englishWeekdayWords()});

using RelativeDay = PatternFor<int>;  // days from today

// `needs`: a character of the word, the rarer the better.
RelativeDay relativeDay(const char16_t* word, const char16_t* needs, int days) {
    return {Pattern(QRegularExpression::escape(QString::fromUtf16(word)), kCaseInsensitive, {needs}), days};
}

RelativeDay englishRelativeDay(const QString& words, const char* needed, int days) {
    return {Pattern(kWordStart + words + kWordEnd, kCaseInsensitive, {nullptr, {needed}}), days};
}

// A longer word comes before a shorter one inside it ("明後日" before "明日", "the day after tomorrow"
// before "tomorrow").
const RelativeDay kRelativeDays[] = {
    relativeDay(u"明々後日", u"々", 3),
    relativeDay(u"明明後日", u"後", 3),
    relativeDay(u"しあさって", u"し", 3),
    relativeDay(u"明後日", u"後", 2),
    relativeDay(u"あさって", u"さ", 2),
    englishRelativeDay(QStringLiteral("(?:the\\s+)?day\\s+after\\s+tomorrow"), "after", 2),
    relativeDay(u"明日", u"明", 1),
    relativeDay(u"あした", u"た", 1),
    relativeDay(u"あす", u"す", 1),
    relativeDay(u"tomorrow", u"w", 1),
    relativeDay(u"今日", u"今", 0),
    relativeDay(u"本日", u"本", 0),
    relativeDay(u"きょう", u"ょ", 0),
    relativeDay(u"today", u"y", 0),
    relativeDay(u"昨日", u"昨", -1),
    relativeDay(u"きのう", u"の", -1),
    englishRelativeDay(QStringLiteral("yesterday"), "yesterday", -1),
};

using DateResult = std::optional<QDateTime>;

DateResult validOrNone(const QDateTime& moment) {
    return moment.isValid() ? DateResult(moment) : std::nullopt;
}

void blankMatch(const Match& match, WorkingText& text) {
    blankOut(match.capturedStart(), match.capturedEnd(), text);
}

QDateTime addDaysOrSame(const AppCalendar& calendar, const QDateTime& day, int days) {
    const QDateTime moved = calendar.addDays(day, days);
    return moved.isValid() ? moved : day;
}

// The next day with that weekday, counting `from` itself.
QDateTime nextWeekday(const AppCalendar& calendar, const QDateTime& from, int weekday) {
    const int delta = ((weekday - calendar.weekday(from)) + 7) % 7;
    return addDaysOrSame(calendar, from, delta);
}

// Forms 1 to 3: a count of days, weeks or months from today.
DateResult countFromToday(const Pattern& pattern, WorkingText& text, const QDateTime& today,
                          const AppCalendar& calendar, int daysPerUnit, bool months) {
    const Match match = pattern.firstMatch(text);
    const std::optional<int> count = readInteger(captureGroup(match, 1));
    if (!match.hasMatch() || !count) {
        return std::nullopt;
    }
    blankMatch(match, text);
    return validOrNone(months ? calendar.addMonths(today, *count)
                              : calendar.addDays(today, *count * daysPerUnit));
}

DateResult englishCountFromToday(const Pattern& pattern, WorkingText& text, const QDateTime& today,
                                 const AppCalendar& calendar, int daysPerUnit, bool months) {
    const Match match = pattern.firstMatch(text);
    const std::optional<double> count = match.hasMatch() ? englishAmount(match, 1) : std::nullopt;
    if (!count) {
        return std::nullopt;
    }
    blankMatch(match, text);
    const int whole = int(*count);
    return validOrNone(months ? calendar.addMonths(today, whole)
                              : calendar.addDays(today, whole * daysPerUnit));
}

// A day word that may as well begin a given name («明日夢の誕生日»): the day only when the sentence names no
// other.
struct DayUnlessAnotherIsNamed {
    qsizetype first = 0;
    qsizetype last = 0;
    int days = 0;
};

DateResult relativeWord(WorkingText& text, const QDateTime& today, const AppCalendar& calendar,
                        std::optional<DayUnlessAnotherIsNamed>& maybeName) {
    for (const RelativeDay& word : kRelativeDays) {
        for (const Match& match : word.pattern.allMatches(text)) {
            const qsizetype first = match.capturedStart();
            const qsizetype last = match.capturedEnd();
            switch (readDayWord(text.text(), first, last)) {
                case DayWordReading::notADay:
                    continue;
                case DayWordReading::dayUnlessAnotherIsNamed:
                    if (!maybeName) {
                        maybeName = DayUnlessAnotherIsNamed{first, last, word.value};
                    }
                    continue;
                case DayWordReading::day:
                    break;
            }
            blankOut(first, last, text);
            return validOrNone(calendar.addDays(today, word.value));
        }
    }
    return std::nullopt;
}

// The `target` weekday of the week `weekOffset` days after the current one.
QDateTime weekdayOfWeek(const QDateTime& today, const AppCalendar& calendar, bool weekStartsMonday,
                        int weekOffset, int target) {
    const QDateTime base = addDaysOrSame(calendar, calendar.startOfWeek(today, weekStartsMonday), weekOffset);
    return nextWeekday(calendar, base, target);
}

DateResult weekAndWeekday(WorkingText& text, const QDateTime& today, const AppCalendar& calendar,
                          bool weekStartsMonday) {
    const Match match = firstMatchAsWord(kWeekAndWeekday, text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QStringView prefix = captureGroup(match, 1).value_or(QStringView());
    const int target = weekdayNumber(captureGroup(match, 2).value_or(QStringView()));
    int weekOffset = 0;
    if (prefix.contains(u"再来")) {
        weekOffset = 14;
    } else if (prefix.contains(u'来') || prefix.contains(u'次')) {
        weekOffset = 7;
    }
    blankMatch(match, text);
    return weekdayOfWeek(today, calendar, weekStartsMonday, weekOffset, target);
}

// "next friday" as «来週金曜», "this friday" as «今週金曜».
DateResult englishWeekAndWeekday(WorkingText& text, const QDateTime& today, const AppCalendar& calendar,
                                 bool weekStartsMonday) {
    const Match match = kEnglishWeekAndWeekday.firstMatch(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const bool next = lowersTo(captureGroup(match, 1).value_or(QStringView()), QLatin1StringView("next"));
    const int target = englishWeekdayNumber(captureGroup(match, 2).value_or(QStringView()));
    blankMatch(match, text);
    return weekdayOfWeek(today, calendar, weekStartsMonday, next ? 7 : 0, target);
}

DateResult weekdayAlone(const Pattern& pattern, int (*number)(QStringView), WorkingText& text,
                        const QDateTime& today, const AppCalendar& calendar) {
    const Match match = firstMatchAsWord(pattern, text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const int weekday = number(captureGroup(match, 1).value_or(QStringView()));
    blankMatch(match, text);
    return nextWeekday(calendar, today, weekday);
}

DateResult daysFromToday(const Pattern& pattern, int days, WorkingText& text, const QDateTime& today,
                         const AppCalendar& calendar) {
    const Match match = firstMatchAsWord(pattern, text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    blankMatch(match, text);
    return validOrNone(calendar.addDays(today, days));
}

// The midnight of a day of a month, the day carried into the next month past the month's end; absent
// when Qt cannot form it (year 0).
DateResult formedDay(const AppCalendar& calendar, int year, int month, int day) {
    const QDate date = AppCalendar::lenientDate(year, month, day);
    return date.isValid() ? validOrNone(calendar.startOfDay(date)) : std::nullopt;
}

bool inRanges(int month, int day) {
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

DateResult fullDate(WorkingText& text, const AppCalendar& calendar) {
    const Match match = kFullDate.firstMatch(text);
    const std::optional<int> year = readInteger(captureGroup(match, 1));
    const std::optional<int> month = readInteger(captureGroup(match, 2));
    const std::optional<int> day = readInteger(captureGroup(match, 3));
    if (!match.hasMatch() || !year || !month || !day || !inRanges(*month, *day)) {
        return std::nullopt;
    }
    const DateResult date = formedDay(calendar, *year, *month, *day);
    if (date) {
        blankMatch(match, text);
    }
    return date;
}

// A date of this year, or of the next when it has passed; absent when it cannot be formed.
DateResult nextOccurrence(const AppCalendar& calendar, const QDateTime& today, int month, int day) {
    DateResult date = formedDay(calendar, calendar.dateOf(today).year(), month, day);
    if (date && *date < today) {
        const QDateTime nextYear = calendar.addMonths(*date, 12);
        if (nextYear.isValid()) {
            date = nextYear;
        }
    }
    return date;
}

// "Dec 22", "22 December 2026", "Fri, Dec 22nd": with a year as written, whether past or not; without
// one, as «12月22日».
DateResult englishMonthDate(WorkingText& text, const QDateTime& today, const AppCalendar& calendar) {
    const Match match = kEnglishMonthDate.firstMatch(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const bool monthFirst = captureGroup(match, 1).has_value();
    const int month = englishMonthNumber(captureGroup(match, monthFirst ? 1 : 5).value_or(QStringView()));
    const std::optional<int> day = readInteger(captureGroup(match, monthFirst ? 2 : 4));
    const std::optional<int> year = readInteger(captureGroup(match, monthFirst ? 3 : 6));
    if (!day || !inRanges(month, *day)) {
        return std::nullopt;
    }
    const DateResult date =
        year ? formedDay(calendar, *year, month, *day) : nextOccurrence(calendar, today, month, *day);
    if (date) {
        blankMatch(match, text);
    }
    return date;
}

// A day of next month, or a month and day of next year, as written whether or not this year's has passed.
DateResult dayOfNextMonth(WorkingText& text, const QDateTime& today, const AppCalendar& calendar) {
    const Match match = kDayOfNextMonth.firstMatch(text);
    const std::optional<int> day = readInteger(captureGroup(match, 1));
    if (!match.hasMatch() || !day || !inRanges(1, *day)) {
        return std::nullopt;
    }
    const QDate nextMonth = calendar.dateOf(calendar.addMonths(today, 1));
    if (!nextMonth.isValid()) {
        return std::nullopt;
    }
    const DateResult date = formedDay(calendar, nextMonth.year(), nextMonth.month(), *day);
    if (date) {
        blankMatch(match, text);
    }
    return date;
}

DateResult dateOfNextYear(WorkingText& text, const QDateTime& today, const AppCalendar& calendar) {
    const Match match = kDateOfNextYear.firstMatch(text);
    const std::optional<int> month = readInteger(captureGroup(match, 1));
    const std::optional<int> day = readInteger(captureGroup(match, 2));
    if (!match.hasMatch() || !month || !day || !inRanges(*month, *day)) {
        return std::nullopt;
    }
    const DateResult date = formedDay(calendar, calendar.dateOf(today).year() + 1, *month, *day);
    if (date) {
        blankMatch(match, text);
    }
    return date;
}

// Forms 10 and 11: a month and a day of this year, or of the next when it has passed.
DateResult monthAndDay(const Pattern& pattern, WorkingText& text, const QDateTime& today,
                       const AppCalendar& calendar) {
    const Match match = pattern.firstMatch(text);
    const std::optional<int> month = readInteger(captureGroup(match, 1));
    const std::optional<int> day = readInteger(captureGroup(match, 2));
    if (!match.hasMatch() || !month || !day || !inRanges(*month, *day)) {
        return std::nullopt;
    }
    const DateResult date = nextOccurrence(calendar, today, *month, *day);
    if (date) {
        blankMatch(match, text);
    }
    return date;
}

DateResult dayOfThisMonth(WorkingText& text, const QDateTime& today, const AppCalendar& calendar) {
    const Match match = kDayOfMonth.firstMatch(text);
    const std::optional<int> day = readInteger(captureGroup(match, 1));
    if (!match.hasMatch() || !day) {
        return std::nullopt;
    }
    const QDate todayDate = calendar.dateOf(today);
    DateResult date = formedDay(calendar, todayDate.year(), todayDate.month(), *day);
    if (!date) {
        return std::nullopt;
    }
    blankMatch(match, text);
    if (*date < today) {
        const QDateTime nextMonth = calendar.addMonths(*date, 1);
        if (nextMonth.isValid()) {
            date = nextMonth;
        }
    }
    return date;
}

}  // namespace

int weekdayNumber(QStringView character) {
    static constexpr QStringView kWeekdays = u"日月火水木金土";
    const qsizetype index = character.size() == 1 ? kWeekdays.indexOf(character[0]) : -1;
    return index >= 0 ? int(index) + 1 : 2;
}

namespace {

// The date forms in their order; a day word that may begin a name is left for the caller, which takes it
// when nothing else names a day.
DateResult matchDateExpression(WorkingText& text, const QDateTime& today, const AppCalendar& calendar,
                               bool weekStartsMonday, std::optional<DayUnlessAnotherIsNamed>& maybeName) {
    if (DateResult date = countFromToday(kDaysLater, text, today, calendar, 1, false)) {
        return date;
    }
    if (DateResult date = englishCountFromToday(kEnglishDaysLater, text, today, calendar, 1, false)) {
        return date;
    }
    if (DateResult date = countFromToday(kWeeksLater, text, today, calendar, 7, false)) {
        return date;
    }
    if (DateResult date = englishCountFromToday(kEnglishWeeksLater, text, today, calendar, 7, false)) {
        return date;
    }
    if (DateResult date = countFromToday(kMonthsLater, text, today, calendar, 0, true)) {
        return date;
    }
    if (DateResult date = englishCountFromToday(kEnglishMonthsLater, text, today, calendar, 0, true)) {
        return date;
    }
    if (DateResult date = relativeWord(text, today, calendar, maybeName)) {
        return date;
    }
    if (DateResult date = weekAndWeekday(text, today, calendar, weekStartsMonday)) {
        return date;
    }
    if (DateResult date = englishWeekAndWeekday(text, today, calendar, weekStartsMonday)) {
        return date;
    }
    if (DateResult date = weekdayAlone(kWeekday, weekdayNumber, text, today, calendar)) {
        return date;
    }
    if (DateResult date = weekdayAlone(kEnglishWeekday, englishWeekdayNumber, text, today, calendar)) {
        return date;
    }
    if (DateResult date = daysFromToday(kWeekAfterNext, 14, text, today, calendar)) {
        return date;
    }
    if (DateResult date = daysFromToday(kNextWeek, 7, text, today, calendar)) {
        return date;
    }
    if (DateResult date = daysFromToday(kEnglishNextWeek, 7, text, today, calendar)) {
        return date;
    }
    if (DateResult date = dayOfNextMonth(text, today, calendar)) {
        return date;
    }
    if (DateResult date = dateOfNextYear(text, today, calendar)) {
        return date;
    }
    if (DateResult date = fullDate(text, calendar)) {
        return date;
    }
    if (DateResult date = englishMonthDate(text, today, calendar)) {
        return date;
    }
    if (DateResult date = monthAndDay(kMonthDayInKanji, text, today, calendar)) {
        return date;
    }
    if (DateResult date = monthAndDay(kMonthSlashDay, text, today, calendar)) {
        return date;
    }
    return dayOfThisMonth(text, today, calendar);
}

DateResult dayOfPossibleName(const std::optional<DayUnlessAnotherIsNamed>& maybeName, WorkingText& text,
                             const QDateTime& today, const AppCalendar& calendar) {
    if (!maybeName) {
        return std::nullopt;
    }
    blankOut(maybeName->first, maybeName->last, text);
    return validOrNone(calendar.addDays(today, maybeName->days));
}

}  // namespace

std::optional<QDateTime> extractDate(WorkingText& text, const QDateTime& now, const AppCalendar& calendar,
                                     bool weekStartsMonday) {
    std::optional<int> bracketedWeekday;
    const Match bracket = kBracketedWeekday.firstMatch(text);
    if (bracket.hasMatch()) {
        bracketedWeekday = weekdayNumber(captureGroup(bracket, 1).value_or(QStringView()));
        blankMatch(bracket, text);
    }
    const QDateTime today = calendar.startOfDay(now);
    if (!today.isValid()) {
        return std::nullopt;
    }
    std::optional<DayUnlessAnotherIsNamed> maybeName;
    if (DateResult date = matchDateExpression(text, today, calendar, weekStartsMonday, maybeName)) {
        return date;
    }
    if (bracketedWeekday) {
        return validOrNone(nextWeekday(calendar, today, *bracketedWeekday));
    }
    return dayOfPossibleName(maybeName, text, today, calendar);
}

}  // namespace NaturalLanguageEventParser
