// The time stage of the sentence parser: lengths («2時間», «30分間»), clock times ("15時", «9:30»,
// «午後3時半», "3pm"), a span of two joined by a connector («10時から12時»), or a time-of-day word
// standing alone ("朝", "夜").
#include "foundation/blank_trimming.h"
#include "logic/natural_language_event_parser.h"
#include "logic/natural_language_patterns.h"

#include <algorithm>

namespace NaturalLanguageEventParser {

namespace {

const Pattern kHoursLength(QStringLiteral("(\\d{1,2})\\s*時間(半)?"), kCaseInsensitive);
const Pattern kMinutesLength(QStringLiteral("(\\d{1,3})\\s*分間"), kCaseInsensitive);
// Groups: 1 period word, 2 hour, 3 minutes after a colon, 4 "半" or minutes with "分", 5 am/pm.
const Pattern kClockTime(QStringLiteral("(?:(午前|午後|ごぜん|ごご|朝|昼|夜|夕方|夕|晩|深夜)\\s*)?(\\d{1,2})("
                                        "?::(\\d{2})|時(半|[0-5]?\\d\\s*分)?)") +
                             QStringLiteral("(?:\\s*(am|pm|AM|PM))?"),
                         kNoOptions);
const Pattern kAmPmTime(QStringLiteral("(?<![\\d:時])(\\d{1,2})(?::(\\d{2}))?\\s*(am|pm|AM|PM)"), kNoOptions);
const Pattern kUntilAfterSpan(QStringLiteral("^\\s*まで"), kCaseInsensitive);
const Pattern kFromAfterSpan(QStringLiteral("^\\s*から"), kCaseInsensitive);

using TimeOfDayWord = PatternFor<int>;  // the hour it starts at

TimeOfDayWord timeOfDayWord(const char16_t* word, int hour) {
    return {Pattern(QStringLiteral("(?:^|\\s)(") + QString::fromUtf16(word) + QStringLiteral(")(?:\\s|$)"),
                    kCaseInsensitive),
            hour};
}

// Tried in this order; the first that stands alone in the text wins.
const TimeOfDayWord kTimeOfDayWords[] = {
    timeOfDayWord(u"正午", 12), timeOfDayWord(u"お昼", 12), timeOfDayWord(u"昼", 12),
    timeOfDayWord(u"朝", 9),    timeOfDayWord(u"早朝", 7),  timeOfDayWord(u"夕方", 17),
    timeOfDayWord(u"夜", 19),   timeOfDayWord(u"晩", 19),   timeOfDayWord(u"深夜", 0),
    timeOfDayWord(u"未明", 3),
};

// What may stand between the two clock times of a span, once trimmed of blanks.
bool isSpanConnector(const QString& text) {
    static const QStringList kConnectors = {
        QString(),
        QStringLiteral("-"),
        QStringLiteral("~"),
        QStringLiteral("–"),
        QStringLiteral(":"),
        QStringLiteral("to"),
        QStringLiteral("〜"),
        QStringLiteral("ー"),
        QStringLiteral("："),
        QStringLiteral("から"),
    };
    return kConnectors.contains(text);
}

// The number made of the digit characters of a text, as read by readInteger.
std::optional<int> digitsOf(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit()) {
            digits.append(c);
        }
    }
    return readInteger(digits);
}

bool overlaps(const QRegularExpressionMatch& match, const TimeHit& hit) {
    return std::max(match.capturedStart(), hit.location) <
           std::min(match.capturedEnd(), hit.location + hit.length);
}

}  // namespace

int adjustHourForPeriod(int hour, const std::optional<QString>& period) {
    if (!period) {
        return hour;
    }
    const QString word = period->toLower();
    static const QStringList kMorning = {QStringLiteral("am"), QStringLiteral("午前"),
                                         QStringLiteral("ごぜん"), QStringLiteral("朝")};
    static const QStringList kAfternoon = {
        QStringLiteral("pm"),   QStringLiteral("午後"), QStringLiteral("ごご"), QStringLiteral("夜"),
        QStringLiteral("夕方"), QStringLiteral("夕"),   QStringLiteral("晩")};
    if (kMorning.contains(word)) {
        return hour == 12 ? 0 : hour;
    }
    if (kAfternoon.contains(word)) {
        return hour <= 11 ? hour + 12 : hour;
    }
    return hour;
}

QList<TimeHit> findTimes(const QString& text) {
    QList<TimeHit> hits;
    for (const QRegularExpressionMatch& match : kClockTime.allMatches(text)) {
        const std::optional<int> hourWritten = readInteger(captureGroup(match, 2));
        if (!hourWritten) {
            continue;
        }
        int minute = 0;
        if (const std::optional<QString> afterColon = captureGroup(match, 3)) {
            minute = readInteger(afterColon).value_or(0);
        } else if (const std::optional<QString> afterHour = captureGroup(match, 4)) {
            minute = afterHour->contains(QStringLiteral("半")) ? 30 : digitsOf(*afterHour).value_or(0);
        }
        std::optional<QString> period = captureGroup(match, 1);
        if (!period) {
            period = captureGroup(match, 5);
        }
        const int hour = adjustHourForPeriod(*hourWritten, period);
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59) {
            continue;
        }
        hits.append({hour, minute, match.capturedStart(), match.capturedLength()});
    }
    return hits;
}

QList<TimeHit> findAmPmTimes(const QString& text, const QList<TimeHit>& found) {
    QList<TimeHit> hits;
    for (const QRegularExpressionMatch& match : kAmPmTime.allMatches(text)) {
        if (std::any_of(found.begin(), found.end(),
                        [&](const TimeHit& hit) { return overlaps(match, hit); })) {
            continue;
        }
        const std::optional<int> hourWritten = readInteger(captureGroup(match, 1));
        if (!hourWritten) {
            continue;
        }
        const int minute = readInteger(captureGroup(match, 2)).value_or(0);
        const int hour = adjustHourForPeriod(*hourWritten, captureGroup(match, 3));
        // Minutes past 59 are dropped as the clock times above drop them («10:75pm» stays in the title).
        if (hour < 0 || hour > 23 || minute > 59) {
            continue;
        }
        hits.append({hour, minute, match.capturedStart(), match.capturedLength()});
    }
    return hits;
}

void sortTimeHits(QList<TimeHit>& hits) {
    std::stable_sort(hits.begin(), hits.end(),
                     [](const TimeHit& a, const TimeHit& b) { return a.location < b.location; });
}

std::optional<TimeResult> extractTimeAndDuration(WorkingText& text) {
    std::optional<int> length;
    const QRegularExpressionMatch hours = kHoursLength.firstMatch(text.text());
    if (hours.hasMatch()) {
        length = readInteger(captureGroup(hours, 1)).value_or(0) * 60 + (captureGroup(hours, 2) ? 30 : 0);
        blankOut(hours.capturedStart(), hours.capturedEnd(), text);
    }
    const QRegularExpressionMatch minutes = kMinutesLength.firstMatch(text.text());
    if (minutes.hasMatch()) {
        length = length.value_or(0) + readInteger(captureGroup(minutes, 1)).value_or(0);
        blankOut(minutes.capturedStart(), minutes.capturedEnd(), text);
    }

    QList<TimeHit> hits = findTimes(text.text());
    hits.append(findAmPmTimes(text.text(), hits));
    sortTimeHits(hits);

    if (hits.isEmpty()) {
        for (const TimeOfDayWord& word : kTimeOfDayWords) {
            const QRegularExpressionMatch match = word.pattern.firstMatch(text.text());
            if (match.hasMatch()) {
                blankOut(match.capturedStart(), match.capturedEnd(), text);
                return TimeResult{word.value, 0, std::nullopt, std::nullopt, length};
            }
        }
        if (length) {
            return TimeResult{10, 0, std::nullopt, std::nullopt, length};
        }
        return std::nullopt;
    }

    const TimeHit& first = hits[0];
    if (hits.size() >= 2) {
        const TimeHit& second = hits[1];
        const qsizetype firstEnd = first.location + first.length;
        if (second.location >= firstEnd &&
            isSpanConnector(trimmedOfSpacesAndTabs(text.text().mid(firstEnd, second.location - firstEnd)))) {
            const TimeResult span{first.hour, first.minute, second.hour, second.minute, length};
            blankOut(first.location, second.location + second.length, text);
            for (const Pattern* particle : {&kUntilAfterSpan, &kFromAfterSpan}) {
                const QRegularExpressionMatch match = particle->firstMatch(text.text());
                if (match.hasMatch()) {
                    blankOut(match.capturedStart(), match.capturedEnd(), text);
                }
            }
            return span;
        }
    }
    blankOut(first.location, first.location + first.length, text);
    return TimeResult{first.hour, first.minute, std::nullopt, std::nullopt, length};
}

}  // namespace NaturalLanguageEventParser
