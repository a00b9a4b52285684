// Event search for the command palette: at once over what is at hand, then over a corpus of 180 days
// before to 360 days after today, fetched for the calendars shown and again once it is stale.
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
    startTask([](AppState& state) -> QCoro::Task<> {
        return [](QPointer<AppState> self) -> QCoro::Task<> {
            if (self->searchCorpusLoadingKey == self->searchCorpusKeyText()) {
                co_return;  // the fetch under way shows its matches when it ends
            }
            co_await self->rebuildSearchCorpus();
            // The query of this moment: typing on during the fetch has changed it, and its matches are
            // the ones to show. A query cleared meanwhile (the palette closed) stays without results.
            if (self && !self->searchQuery.isEmpty()) {
                self->searchResults = searchEvents(self->searchCorpus, self->searchQuery,
                                                   Clock::shared().now(), kSearchResultLimit);
            }
        }(&state);
    });
}

QCoro::Task<> AppState::rebuildSearchCorpus() {
    const QString key = searchCorpusKeyText();
    if ((searchCorpusKey == key && !searchCorpus.isEmpty()) || searchCorpusLoadingKey == key) {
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
    searchCorpusLoadingKey = key;
    const quint64 fetch = ++m_searchCorpusFetches;
    const quint64 changesAtStart = m_searchCorpusChanges;
    RangeEvents fetched;
    try {
        fetched = co_await fetchEventsInRange(calendar.dateOf(first), calendar.dateOf(last));
    } catch (...) {
        if (self && self->searchCorpusLoadingKey == key) {
            self->searchCorpusLoadingKey.reset();
        }
        throw;
    }
    if (!self) {
        co_return;
    }
    if (searchCorpusLoadingKey == key) {
        searchCorpusLoadingKey.reset();
    }
    if (fetch < m_storedSearchCorpusFetch) {
        co_return;  // a later fetch has stored a newer corpus
    }
    m_storedSearchCorpusFetch = fetch;
    searchCorpus = std::move(fetched.events);
    // A corpus that missed a calendar, or that a change overtook, serves until the next search fetches
    // it again.
    if (fetched.failedCalendarKeys.isEmpty() && changesAtStart == m_searchCorpusChanges) {
        searchCorpusKey = key;
    } else {
        searchCorpusKey.reset();
    }
}

void AppState::markSearchCorpusStale() {
    ++m_searchCorpusChanges;
    searchCorpusKey.reset();
}

QString AppState::searchCorpusKeyText() const {
    QStringList keys;
    for (const CalendarInfo& calendar : visibleCalendarKeys()) {
        keys.append(calendar.calendarKey());
    }
    keys.sort();
    return keys.join(QLatin1Char(','));
}
