// Spans of the time stage: two clock times joined by a connector («10時から12時», «15:00-16:30», "3-5pm",
// «正午から1時»), how the half of the day of one reads the other's, and what goes with them.
#include "foundation/blank_trimming.h"
#include "logic/natural_language_time_stage.h"

#include <algorithm>

namespace NaturalLanguageEventParser {

namespace {

// "正午" as the start or the end of a span.
const Pattern kNoonWord(QStringLiteral("正午"), kNoOptions, {u"正"});

// The bare first hour of a range whose second time carries am or pm. Group 1 the hour.
const Pattern kBareRangeStart(QStringLiteral("(?<![\\d:時.])(\\d{1,2})(?=\\s*(?:-|–|〜|~|ー|") + kWordStart +
                                  QStringLiteral("to") + kWordEnd +
                                  QStringLiteral(")\\s*\\d{1,2}(?::\\d{2})?\\s*") + amPmSuffix(false) +
                                  QStringLiteral(")"),
                              kNoOptions, {u"m", {}, true});

const Pattern kUntilAfterSpan(QStringLiteral("^\\s*まで"), kCaseInsensitive, {u"ま"});

const Pattern kFromAfterSpan(QStringLiteral("^\\s*から"), kCaseInsensitive, {u"か"});

// What may stand between the two clock times of a span, once trimmed of blanks.
bool isSpanConnector(QStringView text) {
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
    return std::any_of(kConnectors.begin(), kConnectors.end(),
                       [&](const QString& connector) { return text == connector; });
}

QStringView trimmedView(QStringView text) {
    while (!text.isEmpty() && isSpaceOrTab(text.front())) {
        text = text.mid(1);
    }
    while (!text.isEmpty() && isSpaceOrTab(text.back())) {
        text.chop(1);
    }
    return text;
}

// The start of a span whose first time has no half of the day and whose second has am or pm: the second's
// half, unless that puts the start after the end and the other half does not ("11-1pm" is 11:00-13:00).
int spanStartHour(const TimeHit& first, const TimeHit& second) {
    // A bare start of a span that ends at noon is in the morning: «12時から正午まで» is no day long.
    if (first.period == TimeHit::Period::none && second.period == TimeHit::Period::word &&
        second.hour == 12 && second.minute == 0 && second.reading == HourReading::afternoon) {
        return readHour(first.hour, HourReading::morning);
    }
    // A bare start before an end in a part of the day is in it too, where that keeps it before the end:
    // "4:30-5:30 tonight" is 16:30-17:30.
    if (first.period == TimeHit::Period::none && second.period == TimeHit::Period::word &&
        second.reading != HourReading::asWritten) {
        const int borrowed = readHour(first.hour, second.reading);
        if (borrowed * 60 + first.minute < second.hour * 60 + second.minute) {
            return borrowed;
        }
    }
    if (first.period != TimeHit::Period::none || first.hour > 12 ||
        (second.period != TimeHit::Period::am && second.period != TimeHit::Period::pm)) {
        return first.hour;
    }
    const bool pm = second.period == TimeHit::Period::pm;
    const int same = adjustHourForPeriod(first.hour, pm ? QStringView(u"pm") : QStringView(u"am"));
    const int other = adjustHourForPeriod(first.hour, pm ? QStringView(u"am") : QStringView(u"pm"));
    const int end = second.hour * 60 + second.minute;
    if (same * 60 + first.minute > end && other * 60 + first.minute <= end) {
        return other;
    }
    return same;
}

// The end of a span whose second time has no half of the day: read as the first's («午後1時から3時»,
// "7pm to 9:30") where that puts it later on the same day; after an afternoon or evening start, 12 is the
// midnight that ends the day («午後8時〜12時»); after a morning start or a bare one before 13:00, one that
// would come before it is past noon («午前11時から1時», «10時から2時»); else as written.
int spanEndHour(const TimeHit& first, const TimeHit& second) {
    if (second.period != TimeHit::Period::none) {
        return second.hour;
    }
    const int start = first.hour * 60 + first.minute;
    const int borrowed = readHour(second.hour, first.reading);
    if (borrowed * 60 + second.minute > start) {
        return borrowed;
    }
    if (second.hour == 12 && first.reading == HourReading::afternoon) {
        return 24;
    }
    if (first.reading == HourReading::morning ||
        (first.reading == HourReading::asWritten && first.hour <= 12)) {
        const int afternoon = readHour(second.hour, HourReading::afternoon);
        if (afternoon * 60 + second.minute > start) {
            return afternoon;
        }
    }
    return second.hour;
}

}  // namespace

TimeHits findBareRangeStarts(const WorkingText& text, const TimeHits& found) {
    TimeHits hits;
    for (const Match& match : kBareRangeStart.allMatches(text)) {
        const std::optional<int> hour = readInteger(captureGroup(match, 1));
        if (!hour || *hour > 12 || overlapsAny(match.capturedStart(), match.capturedEnd(), found)) {
            continue;
        }
        hits.append({*hour, 0, match.capturedStart(), match.capturedLength(), TimeHit::Period::none});
    }
    return hits;
}

// Whether two hits, the second after the first, are joined into a span by what stands between them.
// With `byWord`, blanks alone do not join them.
bool joined(const QString& text, const TimeHit& first, const TimeHit& second, bool byWord) {
    const qsizetype firstEnd = first.location + first.length;
    if (second.location < firstEnd) {
        return false;
    }
    const QStringView between = trimmedView(QStringView(text).mid(firstEnd, second.location - firstEnd));
    return isSpanConnector(between) && !(byWord && between.isEmpty());
}

// Takes out [first, last), the hits from `firstHit` to `lastHit`, with the parts of the day that stand apart
// from them ("night" of "at 7:30 tomorrow night"): the one after them first, so that the earlier offsets
// hold. A part between two hits would have parted them: they are no span.
void blankOutHits(qsizetype first, qsizetype last, const TimeHit& firstHit, const TimeHit& lastHit,
                  WorkingText& text) {
    const auto partAt = [&](bool after) -> const TimeHit* {
        for (const TimeHit* hit : {&lastHit, &firstHit}) {
            if (hit->partLocation >= 0 && (after ? hit->partLocation >= last : hit->partLocation < first)) {
                return hit;
            }
        }
        return nullptr;
    };
    if (const TimeHit* hit = partAt(true)) {
        blankOut(hit->partLocation, hit->partLocation + hit->partLength, text);
    }
    blankOut(first, last, text);
    if (const TimeHit* hit = partAt(false)) {
        blankOut(hit->partLocation, hit->partLocation + hit->partLength, text);
    }
}

// "正午" joined to a clock time by a connector as the start or the end of a span («正午から1時»,
// «10時から正午まで»): a time there, where alone it is a time-of-day word only while no clock time is named
// («正午 15時» is 15:00).
void insertNoonInSpans(const WorkingText& text, TimeHits& hits) {
    if (hits.isEmpty()) {
        return;
    }
    for (const Match& match : kNoonWord.allMatches(text)) {
        const TimeHit noon{12,
                           0,
                           match.capturedStart(),
                           match.capturedLength(),
                           TimeHit::Period::word,
                           HourReading::afternoon};
        if (overlapsAny(match.capturedStart(), match.capturedEnd(), hits)) {
            continue;
        }
        const auto next = std::find_if(hits.begin(), hits.end(),
                                       [&](const TimeHit& hit) { return hit.location > noon.location; });
        if ((next != hits.end() && joined(text.text(), noon, *next, true)) ||
            (next != hits.begin() && joined(text.text(), *(next - 1), noon, true))) {
            hits.insert(next, noon);
        }
    }
}

void insertBareRangeStarts(const WorkingText& text, const TimeHits& bareStarts, TimeHits& hits) {
    // A bare hour is a time only as the start of its span.
    for (const TimeHit& bare : bareStarts) {
        const auto next = std::find_if(hits.begin(), hits.end(),
                                       [&](const TimeHit& hit) { return hit.location > bare.location; });
        if (next != hits.end() && next->period != TimeHit::Period::none && joined(text.text(), bare, *next)) {
            hits.insert(next, bare);
        }
    }
}

std::optional<TimeResult> takeSpan(WorkingText& text, const TimeHits& hits, std::optional<int> length) {
    if (hits.size() < 2 || !joined(text.text(), hits[0], hits[1])) {
        return std::nullopt;
    }
    const TimeHit& first = hits[0];
    const TimeHit& second = hits[1];
    const TimeResult span{.startHour = spanStartHour(first, second),
                          .startMinute = first.minute,
                          .endHour = spanEndHour(first, second),
                          .endMinute = second.minute,
                          .durationMinutes = length,
                          .namesToday = first.namesToday || second.namesToday};
    blankOutHits(first.location, second.location + second.length, first, second, text);
    for (const Pattern* particle : {&kUntilAfterSpan, &kFromAfterSpan}) {
        const Match match = particle->firstMatch(text);
        if (match.hasMatch()) {
            blankOut(match.capturedStart(), match.capturedEnd(), text);
        }
    }
    return span;
}

}  // namespace NaturalLanguageEventParser
