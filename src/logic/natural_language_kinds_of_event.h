#pragma once

// The kinds of event, each held in hours of its own, and the words that name them: the one table that a bare
// hour («会議 3時», "at 7") is read by. The table lives in natural_language_bare_hours.cpp; which word of a
// sentence names its event is found in natural_language_event_head.cpp. Internal to the parser's files.
#include "logic/natural_language_patterns.h"

#include <optional>
#include <span>

namespace NaturalLanguageEventParser {

constexpr int kHalfDay = 12;
constexpr int kHoursPerDay = 24;

// The hours a kind of event is held: from `first` up to `last`, which may run past midnight into the small
// hours after the day (26 is 02:00 after it).
struct HoursHeld {
    int first;
    int last;

    [[nodiscard]] constexpr bool hold(int hour) const {
        return (hour >= first && hour < last) || (hour + kHoursPerDay >= first && hour + kHoursPerDay < last);
    }
    constexpr bool operator==(const HoursHeld&) const = default;
};

// Work, appointments, banks, offices, errands and chores: 6 to 11 in the morning, 12 noon and 1 to 5 in the
// afternoon. The hours of every event whose words name no kind, and of a kind whose own hours hold neither
// reading of the hour.
constexpr HoursHeld kDaytime{6, 18};
// Games, practices, clubs and lessons: 9 to 11 in the morning, 12 noon and 1 to 8 in the afternoon and
// evening, so that 6 to 8 are evening hours («試合 7時» 19:00, "Practice at 10" 10:00).
constexpr HoursHeld kEveningThings{9, 21};

// Restaurants: lunch at 11 and 12, dinner from 5 to 10 («焼肉 7時» 19:00, «焼肉 11時» 11:00).
constexpr HoursHeld kRestaurantHours{11, 23};

// What a kind's word does in a sentence.
enum class KindRole {
    // A word of a time of day that is no event of its own («深夜», «起床», "Morning"): it places the hour
    // wherever it stands.
    partOfTheDay,
    // An event held in its own hours.
    event,
    // A film: in its own hours, or with children in the morning.
    film,
    // A booking: held in the hours of what is booked («居酒屋 予約» in the evening).
    booking,
    // Taking children to or from a lesson («塾 送り», "Drop off kids at piano"): held as an evening
    // thing where a lesson or an evening activity is named, else by day.
    dropOff,
    // A call: by day where a business, an office, a school or a clinic is named, else in either half.
    call,
    // A shop or a hall («店», «会場», "venue"): names the event only where no other word does.
    venue,
};

struct KindOfEvent {
    HoursHeld hours;
    Pattern words;
    KindRole role = KindRole::event;
    // A business, an office, a school or a clinic, or work: a call to it or about it is made by day.
    bool business = false;
    // A lesson or an activity that children are taken to after school.
    bool afterSchool = false;
    // Where it is booked, the hours of what it stands for then (a shop booked is a restaurant's table).
    std::optional<HoursHeld> booked = std::nullopt;
};

// The table, in its order: the rows of the time of day first.
[[nodiscard]] std::span<const KindOfEvent> kindsOfEvent();

}  // namespace NaturalLanguageEventParser
