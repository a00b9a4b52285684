#pragma once

#include "foundation/date_formatting.h"
#include "logic/natural_language_clues.h"
#include "models/parsed_event.h"
#include "models/recurrence_rule.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Reads one sentence of everyday Japanese or English, such as «明日15時 会議 @渋谷 zoom» or «weekly sync
// 3pm-4pm», into a proposed event. Pure functions: the caller hands in everything read from outside (the
// time, the calendar, the week start, the clock that says which day is today). Each stage takes the phrase it
// recognised out of one shared working text, in a fixed order; what no stage claimed is the title.
namespace NaturalLanguageEventParser {

// The characters that stand in for the words taken whole in the working text: the private-use characters,
// which a typed sentence does not hold (one that does is told apart: only a stand-in is marked as one). The
// first range stands for e-mail addresses, the second for links.
constexpr char16_t kFirstAddressStandIn = u'\uE000';
constexpr char16_t kFirstLinkStandIn = u'\uF000';
constexpr qsizetype kAddressStandIns = kFirstLinkStandIn - kFirstAddressStandIn;
constexpr qsizetype kLinkStandIns = 0xF8FF - kFirstLinkStandIn + 1;

// The working text the stages share. A recognised phrase is replaced by one space, which is remembered
// as a removal so that the title clean-up can tell where words were taken out, and whether the phrase
// began with its own joining word ("at the Hilton", "in 2 hours"). Offsets are UTF-16 units. The text
// holds no unpaired surrogate, and a change keeps it so: ranges begin and end between characters.
//
// Words that no stage may read a part of are taken whole before the first stage: each e-mail address
// ("mon.chen@example.com", "daily@example.com") and each link ("https://example.com/mon/3pm",
// "www.example.com/tuesday") stands in the text as one character of its own that no pattern reads. The
// guests stage takes an address out whole; a place may be a link; whatever is left gets back into the title
// as it was typed.
class WorkingText {
public:
    explicit WorkingText(QString text);

    [[nodiscard]] const QString& text() const { return m_text; }
    // Whether the character at `index` is the space left by a removal.
    [[nodiscard]] bool isRemoval(qsizetype index) const {
        const Removal removal = m_removals[size_t(index)];
        return removal == kRemoved || removal == kRemovedWithJoiningWord;
    }
    // The words taken whole.
    enum class WholeWord { address, link, either };
    // The word of that kind that the character at `index` stands for, as typed; none for any other
    // character.
    [[nodiscard]] std::optional<QStringView> wholeWordAt(qsizetype index,
                                                         WholeWord which = WholeWord::either) const {
        const Removal removal = m_removals[size_t(index)];
        const bool wanted = (removal == kStandsForAddress && which != WholeWord::link) ||
                            (removal == kStandsForLink && which != WholeWord::address);
        return wanted ? std::optional(typedWholeWord(index)) : std::nullopt;
    }
    // text[first, last) with every stand-in replaced by the word it stands for.
    [[nodiscard]] QString typed(qsizetype first, qsizetype last) const;
    // The same, appended to `to`.
    void appendTyped(QString& to, qsizetype first, qsizetype last) const;
    [[nodiscard]] bool holdsAddresses() const { return !m_addresses.empty(); }
    [[nodiscard]] bool holdsWholeWords() const { return !m_addresses.empty() || !m_links.empty(); }
    // Whether it is the space left by a phrase that began with a joining word of its own: a joining word
    // before it belongs to the sentence, not to the phrase.
    [[nodiscard]] bool removalHadJoiningWord(qsizetype index) const {
        return m_removals[size_t(index)] == kRemovedWithJoiningWord;
    }
    // Replaces each range [first, second) by one space; the ranges ascend and do not overlap.
    void replaceRanges(const std::vector<std::pair<qsizetype, qsizetype>>& ranges);
    // Replaces the range [first, last) by one space, in place.
    void replaceRange(qsizetype first, qsizetype last);
    // What the text holds, for skipping patterns that cannot match; kept up to date with each change.
    [[nodiscard]] const Clues& clues() const { return m_clues; }

private:
    // A character is kept as typed, the space left by a removal, or the stand-in of an address or a link.
    enum Removal : std::uint8_t {
        kKept,
        kRemoved,
        kRemovedWithJoiningWord,
        kStandsForAddress,
        kStandsForLink
    };

    // Where a word taken whole stands in the text as typed: [first, last).
    using TypedRange = std::pair<qsizetype, qsizetype>;

    [[nodiscard]] Removal removalOf(qsizetype first, qsizetype last) const;
    [[nodiscard]] QStringView typedWholeWord(qsizetype index) const {
        const char16_t c = m_text[index].unicode();
        const auto& [first, last] =
            c >= kFirstLinkStandIn ? m_links[c - kFirstLinkStandIn] : m_addresses[c - kFirstAddressStandIn];
        return QStringView(m_typed).mid(first, last - first);
    }
    // Puts a stand-in in the place of each address and link; defined with the guests stage, which knows
    // addresses.
    void standInForWholeWords();

    QString m_text;
    std::vector<Removal> m_removals;
    // The text as it was typed, kept only where it holds words taken whole, and where they stand in it.
    QString m_typed;
    QVarLengthArray<TypedRange, 4> m_addresses;
    QVarLengthArray<TypedRange, 2> m_links;
    Clues m_clues;
};

// What the parser reads from outside its arguments proper.
struct Environment {
    bool weekStartsMonday = true;
    // The instant whose day counts as today when an event without a time is placed (the system clock);
    // when invalid, `now` counts.
    QDateTime today;
    // The day a sentence that names no date is about, such as the day an editor was opened on: a time of
    // day falls on it even when that time has passed today. When invalid, the sentence is about today,
    // and a time that has passed falls on tomorrow. Relative words count from `now` either way.
    QDateTime dayWithoutDate;
    // Whether e-mail addresses are read as guests. An event made where it can have none keeps them in its
    // title instead, so that nothing typed is lost.
    bool readsGuests = true;
};

// `now` is the reference for relative words; `calendar` carries the zone of every day computation; an
// event naming neither an end nor a length lasts `defaultDurationMinutes` (below 5 counts as 5). Never
// fails: what is not understood stays in the title, and start and end are always valid.
[[nodiscard]] ParsedEvent parse(const QString& text, const QDateTime& now, const AppCalendar& calendar,
                                int defaultDurationMinutes, const Environment& environment = {});

// Full-width digits and the full-width "-./:" become ASCII, "～" becomes "〜", and a minus sign, hyphen or
// dash between two numbers becomes "-" («１５−１６時» is "15-16時"); an unpaired surrogate becomes U+FFFD.
[[nodiscard]] QString normalizeWidth(const QString& text);

// Replaces the range [lower, upper) of the working text by one space; nothing for a range outside it.
void blankOut(qsizetype lower, qsizetype upper, WorkingText& text);

// The title made of what the stages left.
[[nodiscard]] QString cleanTitle(const WorkingText& text);

// ---- dates

[[nodiscard]] std::optional<QDateTime> extractDate(WorkingText& text, const QDateTime& now,
                                                   const AppCalendar& calendar, bool weekStartsMonday);
// "日" = 1 (Sunday) ... "土" = 7; anything else 2 (Monday).
[[nodiscard]] int weekdayNumber(QStringView character);

// ---- clock times and durations

// How a period word or am/pm turns the hour written into an hour of the day.
enum class HourReading {
    asWritten,
    morning,    // 12 is 0 («午前12時», "12am")
    afternoon,  // 1 to 11 are 13 to 23 («午後3時», "3pm")
    midday,     // 1 to 6 are 13 to 18 («昼1時»); 12 stays noon
    night,      // 5 to 11 are 17 to 23, 12 is 24: the midnight that ends the day («夜12時»), and 1 to 4
                // are 25 to 28: those hours after it («夜1時»)
    lateNight,  // 0 and 12 are 24, the midnight that ends the day («深夜12時», «夜中0時»); 10 and 11 are 22
                // and 23 («深夜11時»); the small hours as written
};

[[nodiscard]] HourReading hourReadingOf(std::optional<QStringView> period);
[[nodiscard]] int readHour(int hour, HourReading reading);

struct TimeHit {
    // How the half of the day was given: not at all (a bare "3", «10時», «1:30»), by "am" or "pm", by
    // a word («午後», "noon", "in the evening", "in 2 hours"), or by the 24-hour clock's leading zero
    // («03:00», «05時»), which keeps a small hour as written.
    enum class Period { none, am, pm, word, clock };

    int hour = 0;  // 0 to 28 (24 and later: hours after the midnight that ends the day), after a period word
                   // or am/pm
    int minute = 0;
    qsizetype location = 0;  // the whole phrase in the text
    qsizetype length = 0;
    Period period = Period::none;
    // How the hit's own period read its hour: a bare end hour of its span reads the same way.
    HourReading reading = HourReading::asWritten;
    // The period word named the day as well: today («今夜», «今朝»).
    bool namesToday = false;
    // A bare morning hour of a kind of event held in either half of the day («電話 7時»): its evening is
    // meant once that morning has passed.
    bool laterHalfToo = false;
    // A part of the day that a day word parts from the clock time ("at 7:30 tomorrow night"): it is taken
    // out with the hit, and the day word between stays for the date stage. -1: none.
    qsizetype partLocation = -1;
    qsizetype partLength = 0;

    bool operator==(const TimeHit&) const = default;
};

struct TimeResult {
    int startHour = 0;  // 0 to 28; 24 and later are hours after the midnight that ends the day
    int startMinute = 0;
    std::optional<int> endHour = std::nullopt;  // end hour and minute are both present or both absent
    std::optional<int> endMinute = std::nullopt;
    std::optional<int> durationMinutes = std::nullopt;
    bool namesToday = false;  // the time's words name today as its day («今夜8時»)
    // The start, and the end where there is one, are bare morning hours of a kind of event held in either
    // half of the day (laterHalfToo): on the day of typing, once that morning has begun, the evening's while
    // it is still ahead (hoursToTheLaterHalf).
    bool laterHalfToo = false;
    // What the words name of the time.
    enum class Names {
        clockTime,
        // Only a part of the day («今夜», "tomorrow afternoon"): no clock time was typed. The event starts at
        // that part's hour, and never before now: on today, once the hour has come, at the next whole hour.
        partOfTheDay,
        // Only that the day is today («今夜中»): the event is placed as a day alone is, with the length.
        theDayOnly,
    };
    Names names = Names::clockTime;

    bool operator==(const TimeResult&) const = default;
};

// `now` and `calendar` place a start given from now ("in 2 hours").
[[nodiscard]] std::optional<TimeResult> extractTimeAndDuration(WorkingText& text, const QDateTime& now,
                                                               const AppCalendar& calendar);
// 12 where a start held in either half of the day falls on the day of `now`, its morning has begun and its
// evening has not: the hours to add to its start and end. 0 otherwise.
[[nodiscard]] int hoursToTheLaterHalf(const TimeResult& time, const QDateTime& day, const QDateTime& now,
                                      const AppCalendar& calendar);
// The hits of one sentence: a few, kept without an allocation.
using TimeHits = QVarLengthArray<TimeHit, 8>;

[[nodiscard]] TimeHits findTimes(const WorkingText& text);
[[nodiscard]] TimeHits findAmPmTimes(const WorkingText& text, const TimeHits& found);
// "noon", "midnight", "7:30 in the evening", and starts from now ("in 2 hours", "in 30 min").
[[nodiscard]] TimeHits findEnglishTimes(const WorkingText& text, const QDateTime& now,
                                        const AppCalendar& calendar);
// The bare first hour of an English range whose second time has am or pm ("3" of "3-5pm", "from 3 to
// 5pm"), where it does not overlap `found`.
[[nodiscard]] TimeHits findBareRangeStarts(const WorkingText& text, const TimeHits& found);
// By place in the text, hits at the same place in their order.
void sortTimeHits(TimeHits& hits);
[[nodiscard]] int adjustHourForPeriod(int hour, std::optional<QStringView> period);

// ---- repeat words

struct RecurrenceResult {
    RecurrenceRule rule = RecurrenceRule::none;
    std::optional<QDateTime> firstDate;  // the first day of a monthly weekday rule only, a midnight
};

[[nodiscard]] RecurrenceResult extractRecurrence(WorkingText& text, const QDateTime& now,
                                                 const AppCalendar& calendar);
// The first day at or after `from` that is the `ordinal`-th (-1: last) such weekday of its month, within
// fourteen months.
[[nodiscard]] std::optional<QDateTime> nthWeekdayDate(int ordinal, int weekday, const QDateTime& from,
                                                      const AppCalendar& calendar);
[[nodiscard]] int ordinalNumber(std::optional<QStringView> text);

// ---- alert words: absent for none named, empty for "no alert", else one entry of minutes before

[[nodiscard]] std::optional<QList<qint64>> extractAlerts(WorkingText& text);

// ---- guests and place

[[nodiscard]] QStringList extractAttendees(WorkingText& text);
[[nodiscard]] std::optional<QString> extractLocation(WorkingText& text);
// "at <place>": the words after "at" up to the next phrase a stage took out, a comma or the end of the
// sentence, when they hold a letter and are not a joining word alone. Run after every other stage, so
// that "at noon" or "at start" has already gone as what it is.
[[nodiscard]] std::optional<QString> extractPlaceAfterAt(WorkingText& text);

// ---- title guess for pasted text

// Quote marks, bullets, rules and brackets around the text of a message line.
[[nodiscard]] bool isTitleTrimCharacter(QChar c);
// A title from a pasted message: the text after the subject line's colon, else the first line that is
// neither empty, a bare web address nor only decoration; empty when none qualifies.
[[nodiscard]] QString guessTitle(const QStringList& lines, const std::optional<QString>& subjectLine);

}  // namespace NaturalLanguageEventParser
