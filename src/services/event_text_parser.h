#pragma once

#include "foundation/date_formatting.h"
#include "foundation/replaceable_shared.h"
#include "logic/natural_language_event_parser.h"
#include "models/parsed_event.h"

#include <QDateTime>
#include <QString>

// Reads an event (or a task) out of a typed sentence such as "Lunch with Ken tomorrow at 12".
// One shared instance.
class EventTextParser {
public:
    virtual ~EventTextParser() = default;
    // `reference` is "now" for words like "tomorrow"; an event without a time found lasts
    // `defaultDurationMinutes`.
    [[nodiscard]] virtual ParsedEvent parse(const QString& text, const QDateTime& reference,
                                            const AppCalendar& calendar,
                                            int defaultDurationMinutes) const = 0;
    // As `parse`, for a sentence about `day` when it names no date (the day an editor was opened on): a
    // time of day falls on that day even when it has passed today, and "all day" is that day. Words such as
    // "tomorrow" still count from `reference`.
    [[nodiscard]] virtual ParsedEvent parseForDay(const QString& text, const QDateTime& reference,
                                                  const AppCalendar& calendar, int defaultDurationMinutes,
                                                  const QDateTime& day) const = 0;
    // As `parse`, for an event made where it can have no guests (quick entry, the palette's Return): an
    // e-mail address is no guest and stays in the title.
    [[nodiscard]] virtual ParsedEvent parseWithoutGuests(const QString& text, const QDateTime& reference,
                                                         const AppCalendar& calendar,
                                                         int defaultDurationMinutes) const = 0;

    static EventTextParser& shared();
    static void setShared(EventTextParser* parser);
};

// The sentence parser with what it reads from outside: the week start stored under "weekStartsMonday"
// (absent or not a Boolean: weeks start on Monday), read on every call, and today from the shared clock.
class NaturalLanguageTextParser final : public EventTextParser {
public:
    // What the parser reads from outside, read now; main thread. Work that parses many lines on another
    // thread reads it once and hands it to NaturalLanguageEventParser::parse.
    [[nodiscard]] static NaturalLanguageEventParser::Environment currentEnvironment();

    [[nodiscard]] ParsedEvent parse(const QString& text, const QDateTime& reference,
                                    const AppCalendar& calendar, int defaultDurationMinutes) const override;
    [[nodiscard]] ParsedEvent parseForDay(const QString& text, const QDateTime& reference,
                                          const AppCalendar& calendar, int defaultDurationMinutes,
                                          const QDateTime& day) const override;
    [[nodiscard]] ParsedEvent parseWithoutGuests(const QString& text, const QDateTime& reference,
                                                 const AppCalendar& calendar,
                                                 int defaultDurationMinutes) const override;
};

inline EventTextParser& EventTextParser::shared() {
    return ReplaceableShared<EventTextParser, NaturalLanguageTextParser>::get();
}

inline void EventTextParser::setShared(EventTextParser* parser) {
    ReplaceableShared<EventTextParser, NaturalLanguageTextParser>::set(parser);
}
