#include "services/event_text_parser.h"

#include "foundation/clock.h"
#include "platform/preferences_store.h"

namespace {

bool storedWeekStartsMonday() {
    const std::optional<QVariant> stored =
        PreferencesStore::shared().value(QStringLiteral("weekStartsMonday"));
    if (stored && stored->typeId() == QMetaType::Bool) {
        return stored->toBool();
    }
    return true;
}

}  // namespace

NaturalLanguageEventParser::Environment NaturalLanguageTextParser::currentEnvironment() {
    NaturalLanguageEventParser::Environment environment;
    environment.weekStartsMonday = storedWeekStartsMonday();
    environment.today = Clock::shared().now();
    return environment;
}

ParsedEvent NaturalLanguageTextParser::parse(const QString& text, const QDateTime& reference,
                                             const AppCalendar& calendar, int defaultDurationMinutes) const {
    return NaturalLanguageEventParser::parse(text, reference, calendar, defaultDurationMinutes,
                                             currentEnvironment());
}

ParsedEvent NaturalLanguageTextParser::parseForDay(const QString& text, const QDateTime& reference,
                                                   const AppCalendar& calendar, int defaultDurationMinutes,
                                                   const QDateTime& day) const {
    NaturalLanguageEventParser::Environment environment = currentEnvironment();
    environment.dayWithoutDate = day;
    return NaturalLanguageEventParser::parse(text, reference, calendar, defaultDurationMinutes, environment);
}

ParsedEvent NaturalLanguageTextParser::parseWithoutGuests(const QString& text, const QDateTime& reference,
                                                          const AppCalendar& calendar,
                                                          int defaultDurationMinutes) const {
    NaturalLanguageEventParser::Environment environment = currentEnvironment();
    environment.readsGuests = false;
    return NaturalLanguageEventParser::parse(text, reference, calendar, defaultDurationMinutes, environment);
}
