#pragma once

#include "foundation/date_formatting.h"
#include "foundation/replaceable_shared.h"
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

    static EventTextParser& shared();
    static void setShared(EventTextParser* parser);
};

// Until the sentence parser is connected: the whole text is the title, and no date or time is found.
class TitleOnlyTextParser final : public EventTextParser {
public:
    [[nodiscard]] ParsedEvent parse(const QString& text, const QDateTime& reference, const AppCalendar&,
                                    int defaultDurationMinutes) const override {
        ParsedEvent parsed;
        parsed.title = text;
        parsed.start = reference;
        parsed.end = reference.addSecs(qint64(defaultDurationMinutes) * 60);
        return parsed;
    }
};

inline EventTextParser& EventTextParser::shared() {
    return ReplaceableShared<EventTextParser, TitleOnlyTextParser>::get();
}

inline void EventTextParser::setShared(EventTextParser* parser) {
    ReplaceableShared<EventTextParser, TitleOnlyTextParser>::set(parser);
}
