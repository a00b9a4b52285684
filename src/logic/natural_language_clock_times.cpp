// The clock times of the time stage: "15時", «9:30», «午後3時半», «夜7時», "3pm", "noon", "7:30 in the
// evening", and how a period word or am/pm reads the hour written.
#include "logic/natural_language_time_stage.h"

#include <algorithm>

namespace NaturalLanguageEventParser {

namespace {

constexpr int kMidnightEndingTheDay = 24;

// Groups: 1 period word, 2 hour, 3 minutes after a colon, 4 "半" or minutes with "分", 5 am/pm.
// The period words take their compounds whole («今夜», «お昼»): no fragment of them is left behind. «時限»
// counts the periods of a school day («3時限»), no hour.
const Pattern kClockTime(
    QStringLiteral(
        "(?:(午前|午後|ごぜん|ごご|今朝|朝|お昼|昼|今夜|今晩|真夜中|夜中|夜|夕方|夕|晩|深夜)\\s*)?(\\d{1,2})("
        "?::(\\d{2})|時(?!限)(半|[0-5]?\\d\\s*分)?)") +
        QStringLiteral("(?:\\s*") + amPmSuffix(true) + QStringLiteral(")?"),
    kNoOptions, {u":時", {}, true});

const Pattern kAmPmTime(QStringLiteral("(?<![\\d:時])(\\d{1,2})(?::(\\d{2}))?\\s*") + amPmSuffix(true),
                        kNoOptions, {u"m", {}, true});

// "noon" or "midnight", with the clock time that names the same hour ("12 noon", "12:00 midnight"), which
// is one time and no span. Groups: 1 "noon" or "midnight".
const Pattern kNoonOrMidnight(kWordStart + QStringLiteral("(?:(?<![\\d:])12(?::00)?\\s*)?(noon|midnight)") +
                                  kWordEnd,
                              kCaseInsensitive, {nullptr, {"noon", "midnight"}});

// Groups: 1 hour, 2 minutes, 3 the part of the day.
const Pattern kHourInPartOfDay(
    QStringLiteral("(?<![\\d:時])(\\d{1,2})(?::([0-5]\\d))?\\s+in\\s+the\\s+(morning|"
                   "afternoon|evening)") +
        kWordEnd,
    kCaseInsensitive, {nullptr, {"morning", "afternoon", "evening"}});

// Words that end in a period word of a clock time and name that part of a day themselves («明晩7時»,
// «毎朝7時»): the dictionary reads each as one word.
constexpr QStringView kTimeWordsEndingInPeriod[] = {u"明晩", u"毎晩", u"昨夜", u"昨晩", u"前夜",
                                                    u"毎朝", u"明朝", u"毎夜", u"今朝"};

// Whether the period word at `first` is only the end of a longer word: «お通夜», «十五夜».
bool periodWordEndsLongerWord(QStringView text, qsizetype first) {
    if (first == 0 || !dictionaryJoinsAt(text, first)) {
        return false;
    }
    const QStringView pair = text.mid(first - 1, 2);
    return std::none_of(std::begin(kTimeWordsEndingInPeriod), std::end(kTimeWordsEndingInPeriod),
                        [&](QStringView word) { return pair == word; });
}

// The number made of the digit characters of a text, as read by readInteger.
std::optional<int> digitsOf(QStringView text) {
    std::u16string digits;
    for (const QChar c : text) {
        if (c.isDigit()) {
            digits.push_back(c.unicode());
        }
    }
    return readInteger(QStringView(digits));
}

// "03" of «03:00»: an hour of the 24-hour clock.
bool isZeroPadded(std::optional<QStringView> hour) {
    return hour && hour->size() == 2 && hour->front() == u'0';
}

TimeHit::Period periodOfSuffix(std::optional<QStringView> suffix) {
    if (!suffix) {
        return TimeHit::Period::none;
    }
    return suffix->startsWith(QLatin1Char('a'), Qt::CaseInsensitive) ? TimeHit::Period::am
                                                                     : TimeHit::Period::pm;
}

}  // namespace

// "am" or "pm" after a time, also written with full stops ("p.m."); as a capture group unless `capture`
// is false. The cases are listed: "Pm" is no suffix.
QString amPmSuffix(bool capture) {
    return QLatin1String(capture ? "(" : "(?:") +
           QStringLiteral("am|pm|AM|PM|a\\.m\\.|p\\.m\\.|A\\.M\\.|P\\.M\\.)");
}

HourReading hourReadingOf(std::optional<QStringView> period) {
    if (!period) {
        return HourReading::asWritten;
    }
    static constexpr QStringView kMorning[] = {u"am", u"a.m.", u"午前", u"ごぜん", u"朝", u"今朝"};
    static constexpr QStringView kAfternoon[] = {u"pm", u"p.m.", u"午後", u"ごご", u"夕方", u"夕"};
    static constexpr QStringView kNight[] = {u"夜", u"晩", u"今夜", u"今晩"};
    static constexpr QStringView kMidday[] = {u"昼", u"お昼"};
    static constexpr QStringView kLateNight[] = {u"深夜", u"夜中", u"真夜中"};
    const auto isWord = [&](QStringView word) { return lowersTo(*period, word); };
    if (std::any_of(std::begin(kMorning), std::end(kMorning), isWord)) {
        return HourReading::morning;
    }
    if (std::any_of(std::begin(kAfternoon), std::end(kAfternoon), isWord)) {
        return HourReading::afternoon;
    }
    if (std::any_of(std::begin(kNight), std::end(kNight), isWord)) {
        return HourReading::night;
    }
    if (std::any_of(std::begin(kMidday), std::end(kMidday), isWord)) {
        return HourReading::midday;
    }
    if (std::any_of(std::begin(kLateNight), std::end(kLateNight), isWord)) {
        return HourReading::lateNight;
    }
    return HourReading::asWritten;
}

int readHour(int hour, HourReading reading) {
    switch (reading) {
        case HourReading::asWritten:
            return hour;
        case HourReading::morning:
            return hour == 12 ? 0 : hour;
        case HourReading::afternoon:
            return hour <= 11 ? hour + 12 : hour;
        case HourReading::midday:
            return hour >= 1 && hour <= 6 ? hour + 12 : hour;
        case HourReading::lateNight:  // «深夜12時» as «夜12時», «深夜11時» as «夜11時»; its small hours as
                                      // written
            if (hour == 10 || hour == 11) {
                return hour + 12;
            }
            return hour == 0 || hour == 12 ? 24 : hour;
        case HourReading::night:  // «夜0時» and «夜12時» alike: the midnight that ends the day
            if (hour >= 1 && hour <= 4) {
                return hour + 24;  // «夜1時»: the small hours of the night after the day
            }
            return hour == 0 ? 24 : hour <= 12 ? hour + 12 : hour;
    }
    return hour;
}

int adjustHourForPeriod(int hour, std::optional<QStringView> period) {
    return readHour(hour, hourReadingOf(period));
}

TimeHits findTimes(const WorkingText& text) {
    TimeHits hits;
    for (const Match& match : kClockTime.allMatches(text)) {
        const std::optional<int> hourWritten = readInteger(captureGroup(match, 2));
        if (!hourWritten) {
            continue;
        }
        int minute = 0;
        if (const std::optional<QStringView> afterColon = captureGroup(match, 3)) {
            minute = readInteger(afterColon).value_or(0);
        } else if (const std::optional<QStringView> afterHour = captureGroup(match, 4)) {
            minute = afterHour->contains(u'半') ? 30 : digitsOf(*afterHour).value_or(0);
        }
        std::optional<QStringView> period = captureGroup(match, 1);
        qsizetype first = match.capturedStart();
        if (period && periodWordEndsLongerWord(text.text(), first)) {
            period.reset();  // «お通夜 18時»: a wake at 18:00
            first = match.capturedStart(2);
        }
        TimeHit::Period given = period ? TimeHit::Period::word : TimeHit::Period::none;
        const bool namesToday = period && period->startsWith(u'今');
        if (!period) {
            period = captureGroup(match, 5);
            given = periodOfSuffix(period);
        }
        // «24時» on its own is the midnight that ends the day, as a deadline says it («締め切り 24時»).
        const bool endOfTheDay = given == TimeHit::Period::none && *hourWritten == kMidnightEndingTheDay &&
                                 !captureGroup(match, 3) && !captureGroup(match, 4);
        if (given == TimeHit::Period::none && (endOfTheDay || isZeroPadded(captureGroup(match, 2)))) {
            given = TimeHit::Period::clock;
        }
        const HourReading reading = hourReadingOf(period);
        const int hour = readHour(*hourWritten, reading);
        // 24 and later only as a period word reads 12 or a small hour, or as the end of the day itself.
        if (*hourWritten < 0 || (*hourWritten > 23 && !endOfTheDay) || hour > kLatestNightHour ||
            minute < 0 || minute > 59) {
            continue;
        }
        hits.append({hour, minute, first, match.capturedEnd() - first, given, reading, namesToday});
    }
    return hits;
}

TimeHits findAmPmTimes(const WorkingText& text, const TimeHits& found) {
    TimeHits hits;
    for (const Match& match : kAmPmTime.allMatches(text)) {
        if (overlapsAny(match.capturedStart(), match.capturedEnd(), found)) {
            continue;
        }
        const std::optional<int> hourWritten = readInteger(captureGroup(match, 1));
        if (!hourWritten) {
            continue;
        }
        const int minute = readInteger(captureGroup(match, 2)).value_or(0);
        const std::optional<QStringView> suffix = captureGroup(match, 3);
        const HourReading reading = hourReadingOf(suffix);
        const int hour = readHour(*hourWritten, reading);
        // Minutes past 59 are dropped as the clock times above drop them («10:75pm» stays in the title).
        if (hour < 0 || hour > 23 || minute > 59) {
            continue;
        }
        hits.append(
            {hour, minute, match.capturedStart(), match.capturedLength(), periodOfSuffix(suffix), reading});
    }
    return hits;
}

TimeHits findEnglishTimes(const WorkingText& text, const QDateTime& now, const AppCalendar& calendar) {
    TimeHits hits;
    for (const Match& match : kNoonOrMidnight.allMatches(text)) {
        const bool noon = lowersTo(captureGroup(match, 1).value_or(QStringView()), QLatin1StringView("noon"));
        hits.append({noon ? 12 : 0, 0, match.capturedStart(), match.capturedLength(), TimeHit::Period::word,
                     noon ? HourReading::afternoon : HourReading::morning});
    }
    for (const Match& match : kHourInPartOfDay.allMatches(text)) {
        const std::optional<int> hourWritten = readInteger(captureGroup(match, 1));
        const int minute = readInteger(captureGroup(match, 2)).value_or(0);
        const bool morning =
            lowersTo(captureGroup(match, 3).value_or(QStringView()), QLatin1StringView("morning"));
        if (!hourWritten || *hourWritten > 12 ||
            overlapsAny(match.capturedStart(), match.capturedEnd(), hits)) {
            continue;
        }
        const HourReading reading = morning ? HourReading::morning : HourReading::afternoon;
        hits.append({readHour(*hourWritten, reading), minute, match.capturedStart(), match.capturedLength(),
                     TimeHit::Period::word, reading});
    }
    appendTimesBesidePartsOfDay(text, hits);
    appendEnglishStartsFromNow(text, now, calendar, hits);
    return hits;
}

void sortTimeHits(TimeHits& hits) {
    // Insertion: a handful of hits, and no buffer to allocate as a stable sort takes one.
    for (qsizetype i = 1; i < hits.size(); ++i) {
        const TimeHit hit = hits[i];
        qsizetype j = i;
        for (; j > 0 && hits[j - 1].location > hit.location; --j) {
            hits[j] = hits[j - 1];
        }
        hits[j] = hit;
    }
}

}  // namespace NaturalLanguageEventParser
