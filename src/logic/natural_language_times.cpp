// The time stage of the sentence parser: lengths («2時間», «30分間», "for 90 min"), clock times ("15時",
// «9:30», «午後3時半», "3pm", "noon", "7:30 in the evening"), a start from now ("in 2 hours", «2時間後»), a
// span of two joined by a connector («10時から12時», "3-5pm"), or a time-of-day word standing alone ("朝",
// «夜», «正午に»). Each of these lives in a file of its own; this one puts them in order.
#include "logic/natural_language_time_stage.h"

namespace NaturalLanguageEventParser {

namespace {

// Where a length alone starts.
constexpr int kHourOfALength = 10;

}  // namespace

std::optional<TimeResult> extractTimeAndDuration(WorkingText& text, const QDateTime& now,
                                                 const AppCalendar& calendar) {
    const Lengths lengths = takeLengths(text);
    const std::optional<int> length = lengths.minutes;

    TimeHits hits = findEnglishTimes(text, now, calendar);
    if (lengths.hoursNamed) {
        appendHoursFromNow(text, now, calendar, hits);
    }
    for (const TimeHit& hit : findTimes(text)) {
        if (!overlapsAny(hit.location, hit.location + hit.length, hits)) {
            hits.append(hit);
        }
    }
    const TimeHits amPm = findAmPmTimes(text, hits);
    hits.append(amPm.constData(), amPm.size());
    const TimeHits bareStarts = findBareRangeStarts(text, hits);
    sortTimeHits(hits);
    insertBareRangeStarts(text, bareStarts, hits);
    insertNoonInSpans(text, hits);
    const EventNaming naming(text);
    placeByPartApart(text, naming, hits);
    if (hits.isEmpty()) {
        if (std::optional<TimeHits> atHour = bareHoursAfterAt(text)) {
            hits = *atHour;
        } else if (std::optional<TimeHits> range = bareRangeIn(text, BareRangeBeside::day)) {
            hits = *range;
        } else if (std::optional<TimeHits> beforeDay = bareHourBeforeDay(text)) {
            hits = *beforeDay;
        } else if (std::optional<TimeHits> ending = bareRangeIn(text, BareRangeBeside::end);
                   ending && namesKindBeyondTheDay(naming)) {
            hits = *ending;
        }
    }
    placeByKindOfEvent(naming, hits);
    appendBareRangeEnd(text, hits);

    if (hits.isEmpty()) {
        if (std::optional<TimeResult> word = takeTimeOfDayWord(text, length)) {
            return word;
        }
        if (std::optional<TimeResult> part = partOfDayAlone(text, length)) {
            return part;
        }
        if (length) {
            return TimeResult{.startHour = kHourOfALength, .durationMinutes = length};
        }
        return std::nullopt;
    }
    if (std::optional<TimeResult> span = takeSpan(text, hits, length)) {
        return span;
    }
    const TimeHit& first = hits[0];
    const bool bare = first.period == TimeHit::Period::none;
    const TimeResult single{
        .startHour = bare ? bareHourOf(first.hour) : first.hour,
        .startMinute = first.minute,
        .durationMinutes = length,
        .namesToday = first.namesToday,
        .laterHalfToo = bare && laterHalfToo(first, bareHourOf(first.hour), std::nullopt)};
    blankOutHits(first.location, first.location + first.length, first, first, text);
    return single;
}

}  // namespace NaturalLanguageEventParser
