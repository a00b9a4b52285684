// Event search for the command palette: at once over what is at hand, then over a corpus of 180 days
// before to 360 days after today, fetched once for the calendars shown.
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "logic/event_search.h"
#include "state/app_state.h"

#include <QPointer>

namespace {

constexpr int kCorpusDaysBefore = 180;
constexpr int kCorpusDaysAfter = 360;

}  // namespace

void AppState::search(const QString& query) {
    const QString trimmed = trimSearchQuery(query);
    searchQuery = trimmed;
    if (trimmed.isEmpty()) {
        searchResults = QList<CalendarEvent>();
        return;
    }
    const QList<CalendarEvent>& source = searchCorpus.isEmpty() ? events.value() : searchCorpus;
    searchResults = searchEvents(source, trimmed, Clock::shared().now(), kSearchResultLimit);
    startTask([trimmed](AppState& state) -> QCoro::Task<> {
        return [](QPointer<AppState> self, QString query) -> QCoro::Task<> {
            co_await self->rebuildSearchCorpus();
            // Typing on has started a search of its own, whose results these must not replace.
            if (self && self->searchQuery == query) {
                self->searchResults =
                    searchEvents(self->searchCorpus, query, Clock::shared().now(), kSearchResultLimit);
            }
        }(&state, trimmed);
    });
}

QCoro::Task<> AppState::rebuildSearchCorpus() {
    const QString key = searchCorpusKeyText();
    if (searchCorpusKey && *searchCorpusKey == key && !searchCorpus.isEmpty()) {
        co_return;
    }
    const AppCalendar calendar = AppCalendar::current();
    const QDateTime now = Clock::shared().now();
    const QDateTime first = calendar.addDays(now, -kCorpusDaysBefore);
    const QDateTime last = calendar.addDays(now, kCorpusDaysAfter);
    if (!first.isValid() || !last.isValid()) {
        co_return;
    }
    QPointer<AppState> self(this);
    QList<CalendarEvent> fetched = co_await fetchEventsInRange(calendar.dateOf(first), calendar.dateOf(last));
    if (!self) {
        co_return;
    }
    searchCorpus = std::move(fetched);
    searchCorpusKey = key;
}

QString AppState::searchCorpusKeyText() const {
    QStringList keys;
    for (const CalendarInfo& calendar : visibleCalendarKeys()) {
        keys.append(calendar.calendarKey());
    }
    keys.sort();
    return keys.join(QLatin1Char(','));
}
