#pragma once

// What the files of the time stage share: clock times, lengths and starts from now, spans, the words of a
// time of day, English parts of the day, meals, and the parts of the day that place a clock time written
// apart from them. The stage itself is extractTimeAndDuration (natural_language_times.cpp). Internal to the
// parser's files.
#include "logic/natural_language_event_parser.h"
#include "logic/natural_language_kinds_of_event.h"
#include "logic/natural_language_patterns.h"

#include <algorithm>
#include <optional>

namespace NaturalLanguageEventParser {

// The latest hour a hit reads: 4 o'clock in the night after the day («夜4時»).
constexpr int kLatestNightHour = 24 + 4;

// ---- clock times (natural_language_clock_times.cpp)

// "am" or "pm" after a time, also written with full stops ("p.m."); as a capture group unless `capture`
// is false. The cases are listed: "Pm" is no suffix.
[[nodiscard]] QString amPmSuffix(bool capture);
// Whether [start, end) overlaps a hit's phrase; asked for every hit of a long text, so kept inline.
[[nodiscard]] inline bool overlaps(qsizetype start, qsizetype end, const TimeHit& hit) {
    return std::max(start, hit.location) < std::min(end, hit.location + hit.length);
}
[[nodiscard]] inline bool overlapsAny(qsizetype start, qsizetype end, const TimeHits& hits) {
    return std::any_of(hits.begin(), hits.end(),
                       [&](const TimeHit& hit) { return overlaps(start, end, hit); });
}

// ---- bare hours (natural_language_bare_hours.cpp)

// The hour of the day that a bare hour names where the sentence's words name no kind of event held in other
// hours: 1 to 5 are in the afternoon, 12 is noon, and 0, 6 to 11 and 13 to 23 are as written. Only for an
// hour that nothing else places: no 午前 or 午後, am or pm, part of the day, meal or gathering, no kind of
// event, and no leading zero («03:00»).
[[nodiscard]] int bareHourOf(int written);
// Whether a start read by bareHourOf, and the end of its span where both are bare, are morning hours of a
// kind of event held in either half of the day, the first hit's (TimeHit::laterHalfToo): «薬 8時», "Call mom
// at 7", «電話 6-7時».
[[nodiscard]] bool laterHalfToo(const TimeHit& first, int startHour, std::optional<int> endHour);
// The end of a range whose second number has no half of the day of its own: the first hour after the start
// that it can name ("2-3" 14:00-15:00, "9-5" 09:00-17:00, "11:30-1" 11:30-13:00, «午後8時〜12時»
// 20:00-24:00); where it names none later that day, as written, which puts it on the next day
// («23時から1時»).
[[nodiscard]] int endHourAfter(int startHour, int startMinute, int written, int minute);

// ---- the word that names the event (natural_language_event_head.cpp)

// What the word that names the event says of its hours.
struct NamedEvent {
    // The hours the event is held in, by the kind of the word that names it: a word of the time of day
    // wherever it stands («深夜バイト»), else the last word of a kind in the event's own words, around which
    // a place, people, a purpose, things brought and what follows a comma name nothing («居酒屋 予約» the
    // izakaya's evening, "Dinner at the venue" the dinner's, «連絡会議» a meeting's). None where no word
    // names a kind.
    std::optional<HoursHeld> hours;
    // Where the meal or gathering that names the event itself begins, which places the hour as the meal reads
    // it (kJapaneseMeal, kEnglishMeal); -1 where another word names the event (a task or a booking of it:
    // «夕食の買い出し», "Dinner reservation"), or a children's gathering. A gathering beside a meal yields to
    // the meal («女子会ランチ 11時» is lunch at 11:00).
    qsizetype mealFirst = -1;
};
[[nodiscard]] NamedEvent nameTheEvent(const WorkingText& text);

// The event named in a text that does not change while it is asked, found at the first question: most
// sentences hold no bare hour and never ask.
class EventNaming {
public:
    explicit EventNaming(const WorkingText& text) : m_text(text) {}
    [[nodiscard]] const NamedEvent& operator()() const {
        if (!m_named) {
            m_named = nameTheEvent(m_text);
        }
        return *m_named;
    }

private:
    const WorkingText& m_text;
    mutable std::optional<NamedEvent> m_named;
};

// The kind of event that names the event places the first hit's bare hour in the hours it is held: the late
// night («深夜バイト 1時») and the small hours («始発 5時», "Alarm 5:30") as written, a child's pick-up
// («お迎え 6時») and the evening («塾 7時», "Book club at 7") after noon, a film at 6 to 10 in the evening; a
// kind held in either half («電話 7時») leaves the choice to the day.
void placeByKindOfEvent(const EventNaming& naming, TimeHits& hits);
// Whether the event's kind is held in other hours than the day's («電話», "Gym").
[[nodiscard]] bool namesKindBeyondTheDay(const EventNaming& naming);

// ---- lengths and starts from now (natural_language_lengths.cpp)

struct Lengths {
    std::optional<int> minutes;  // the lengths named, added up; none when none is named
    bool hoursNamed = false;  // «時間» stands in the text, as a length or as a start from now («2時間後»)
};

// Takes every length out of the text: «2時間», «30分間», "for 90 min".
[[nodiscard]] Lengths takeLengths(WorkingText& text);
// «2時間後»: a start from now, where no other hit stands.
void appendHoursFromNow(const WorkingText& text, const QDateTime& now, const AppCalendar& calendar,
                        TimeHits& hits);
// "in 2 hours", "after 30 minutes": a start from now, where no other hit stands.
void appendEnglishStartsFromNow(const WorkingText& text, const QDateTime& now, const AppCalendar& calendar,
                                TimeHits& hits);

// ---- English parts of the day (natural_language_english_parts_of_day.cpp)

// An English part of the day, as it reads an hour: "night" and "tonight" read as "evening" does, but for
// the small hours after midnight ("Bed at 1 tonight").
enum class EnglishPart { morning, afternoon, evening, night };

// The part of the day that the last word of a phrase names ("evening" of "this evening").
[[nodiscard]] EnglishPart englishPartIn(QStringView phrase);
[[nodiscard]] HourReading readingOf(EnglishPart part);
// "night" read as "evening", where it cannot mean the small hours: in a span ("Call 4-5 tonight" is
// 16:00-17:00) and in the event's name ("Game night at 4", "Night class at 1").
[[nodiscard]] EnglishPart asEvening(EnglishPart part);
// The hour that a clock time written without am or pm names in an English part of the day.
[[nodiscard]] int englishHourIn(int written, EnglishPart part);
// Whether an hour read in an English part of the day lies in that part: a span before one is in it only
// where its start is ("Read chapters 3-5 tonight" counts chapters, "Call 4-5 tonight" is 16:00-17:00).
[[nodiscard]] bool liesIn(EnglishPart part, int hour);
// The words before or after a part of the day that make it the day's or the clock's rather than a name's.
[[nodiscard]] bool isDayOrJoiningWord(QStringView word);
// Whether a part of the day at `first` follows a word it names ("Game night", "Parents' evening").
[[nodiscard]] bool followsNamedWord(const WorkingText& working, qsizetype first);
// Whether a part of the day ending at `last` comes before a word it names ("night shift", "Evening class").
[[nodiscard]] bool precedesNamedWord(const WorkingText& working, qsizetype last);
// A pattern piece: a day that may stand beside an English part of the day ("tomorrow", "on Friday").
[[nodiscard]] QString dayBesidePartOfDay();
// The words one of which that piece needs: the weekdays, "tomorrow" and "today".
[[nodiscard]] std::vector<const char*> dayBesidePartOfDayWords();
// Clock times beside an English part of the day ("at 7 tonight", "Friday night at 9") and spans right before
// one ("Call 4-5 tonight"), where they overlap no hit.
void appendTimesBesidePartsOfDay(const WorkingText& text, TimeHits& hits);

// ---- spans (natural_language_spans.cpp)

// A pattern piece: what joins the two hours of a range written with a bare number («15-16時», "11-11:45", "7
// until 9"); after a clock time, «から» too («10時から11»).
[[nodiscard]] QString rangeConnector(bool afterClockTime);

// Whether two hits, the second after the first, are joined into a span by what stands between them.
// With `byWord`, blanks alone do not join them.
[[nodiscard]] bool joined(const QString& text, const TimeHit& first, const TimeHit& second,
                          bool byWord = false);
// Puts each bare start of findBareRangeStarts before the hit it is joined to, and a bare start joined by
// «から» before the first hit («10から11時»); `hits` are sorted.
void insertBareRangeStarts(const WorkingText& text, const TimeHits& bareStarts, TimeHits& hits);
// "正午" joined to a clock time by a connector as the start or the end of a span.
void insertNoonInSpans(const WorkingText& text, TimeHits& hits);
// Takes out [first, last), the hits from `firstHit` to `lastHit`, with the parts of the day that stand apart
// from them.
void blankOutHits(qsizetype first, qsizetype last, const TimeHit& firstHit, const TimeHit& lastHit,
                  WorkingText& text);
// A bare hour right after the first hit and a connector, which ends its span («10時-11», "1pm-3", "at 7 until
// 9"), where no other hit does.
void appendBareRangeEnd(const WorkingText& text, TimeHits& hits);
// Whether the number at `numberStart` counts or labels what the English word before it names ("chapters 3-5",
// "Room 3", "Jan 2-5") rather than being an hour.
[[nodiscard]] bool numberCountsThings(QStringView text, qsizetype numberStart);
// Where a range of two bare hours is a time by itself: anywhere, for a part of the day or a meal to place it
// ("Lunch 12-1"), beside a day, running forward ("Coffee 3-4 tomorrow"), or ending the sentence, running
// forward, for the kind of event it names to place it ("Gym 6-7").
enum class BareRangeBeside { anything, day, end };
// The first range of two bare hours from 1 to 12 ("12-1", «4-5», "3 to 4") that counts nothing, as two hits
// with no half of the day.
[[nodiscard]] std::optional<TimeHits> bareRangeIn(const WorkingText& text, BareRangeBeside beside);
// The span of the first two hits, taken out of the text, where they are joined; none otherwise.
[[nodiscard]] std::optional<TimeResult> takeSpan(WorkingText& text, const TimeHits& hits,
                                                 std::optional<int> length);

// ---- Japanese words of a time of day (natural_language_time_of_day_words.cpp)

// A time-of-day word that stands alone in the text: the range to blank out, white space around it
// included, the word, as the text holds it until it changes, and whether it heads a compound, which stays.
struct WordAlone {
    qsizetype first = 0;
    qsizetype last = 0;
    QStringView word;
    bool headsCompound = false;
};

// The first match of `pattern`, a word of a time of day, that stands alone; none when the word stands only
// inside other words.
[[nodiscard]] std::optional<WordAlone> timeOfDayWordAlone(const Pattern& pattern, const WorkingText& text);
// With no clock time: the first word of a time of day that stands alone («朝», «夜», «正午に») is the start.
[[nodiscard]] std::optional<TimeResult> takeTimeOfDayWord(WorkingText& text, std::optional<int> length);

// ---- meals (natural_language_meals.cpp)

// Groups: 1 breakfast, 2 lunch, 3 dinner, 4 a gathering («飲み会», "party").
enum MealGroup { kBreakfast = 1, kLunch, kDinner, kGathering };
extern const Pattern kJapaneseMeal;
extern const Pattern kEnglishMeal;
// How the meal of a match of those patterns reads a bare hour.
[[nodiscard]] HourReading mealReading(const Match& match);
[[nodiscard]] MealGroup mealGroupOf(const Match& match);
// The hours a meal is held, where it is booked or placed as a kind of event is.
[[nodiscard]] HoursHeld mealHoursHeld(MealGroup meal);
// Whether the gathering of a match of kJapaneseMeal or kEnglishMeal is a children's, held by day ("Kids
// birthday party", "Children's party").
[[nodiscard]] bool isChildrensGathering(const WorkingText& text, const Match& gathering);

// ---- parts of the day apart from the clock time (natural_language_parts_of_day.cpp)

// A part of the day or a meal apart from the first clock time, where that has no half of the day of its own,
// places it; with no clock time, "at 6" or "at 6-8" where one places it.
void placeByPartApart(const WorkingText& text, const EventNaming& naming, TimeHits& hits);
// With no clock time and nothing that places it: "at 3" or "at 6-8" as bare hours, where they begin no
// place's name ("at 10 Downing Street", "at 5 Guys").
[[nodiscard]] std::optional<TimeHits> bareHoursAfterAt(const WorkingText& text);
// With no clock time and nothing that places it: a whole hour between a title that names an event and a day
// ("Coffee 3 tomorrow"), or a deadline's ("Submit report by 5 Friday"), as a bare hour; a count or a label
// stays a word ("Table for 4 Saturday", "Room 7 Friday", "Top 10 Friday").
[[nodiscard]] std::optional<TimeHits> bareHourBeforeDay(const WorkingText& text);
// With no clock time: a part of the day that names its day as well places the event at its hour.
[[nodiscard]] std::optional<TimeResult> partOfDayAlone(WorkingText& text, std::optional<int> length);

}  // namespace NaturalLanguageEventParser
