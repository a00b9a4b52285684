// Event listings of the fake Google server: events.list and events.instances.
#include "support/fake_google_records.h"
#include "support/fake_google_server.h"

#include "foundation/clock.h"

#include <QHash>
#include <QJsonArray>

#include <algorithm>

using namespace fake_google;

namespace {

const QString kRecurringEventId = QStringLiteral("recurringEventId");

// How far a series without a window end or a last occurrence is expanded.
constexpr int kOpenSeriesYears = 10;

// An absent bound leaves that side open. Both bounds are exclusive, as `overlaps` applies them.
struct Window {
    std::optional<QDateTime> timeMin;  // events ending after it
    std::optional<QDateTime> timeMax;  // events starting before it
};

// An absent parameter gives `nullopt`, while one that is present but unreadable throws; callers
// can therefore take `nullopt` to mean "not asked for".
std::optional<QDateTime> timeParameter(const std::optional<QString>& text, const QString& name) {
    if (!text) {
        return std::nullopt;
    }
    const auto instant = parseRfc3339(*text);
    if (!instant) {
        throw invalidParameter(name);
    }
    return instant;
}

Window windowOf(const std::optional<QString>& timeMin, const std::optional<QString>& timeMax) {
    Window window{timeParameter(timeMin, QStringLiteral("timeMin")),
                  timeParameter(timeMax, QStringLiteral("timeMax"))};
    // Equal bounds count as empty too. The test needs both bounds, so a window open on one side
    // always passes.
    if (window.timeMin && window.timeMax && *window.timeMax <= *window.timeMin) {
        // Built as a parameter error so that it names "timeMax" as the location; the domain and
        // reason are then replaced by the more specific ones.
        GoogleError error =
            invalidParameter(QStringLiteral("timeMax"), QStringLiteral("The specified time range is empty."));
        error.domain = QStringLiteral("calendar");
        error.reason = QStringLiteral("timeRangeEmpty");
        throw error;
    }
    return window;
}

QDateTime startOf(const QJsonObject& record, const QTimeZone& zone) {
    const auto time = readEventTime(record.value(QStringLiteral("start")).toObject(), zone);
    return time ? time->instant : QDateTime();
}

// Touching is not overlapping: an event from 10:00 to 11:00 is outside a window that begins at
// 11:00 and outside one that ends at 10:00.
bool overlaps(const QJsonObject& record, const QTimeZone& zone, const Window& window) {
    const auto start = readEventTime(record.value(QStringLiteral("start")).toObject(), zone);
    const auto end = readEventTime(record.value(QStringLiteral("end")).toObject(), zone);
    if (!start || !end) {
        // A record without readable times cannot be placed, so it is shown only when the window
        // has no bounds at all.
        return !window.timeMin && !window.timeMax;
    }
    return (!window.timeMin || end->instant > *window.timeMin) &&
           (!window.timeMax || start->instant < *window.timeMax);
}

// Without a `timeMax` the limit is counted from the start of the series, not from `timeMin` or the
// present: a series first held on 2026-01-01 is expanded up to 2036-01-01. Some limit is needed
// because a rule may have no end.
QDateTime expansionEnd(const Series& series, const Window& window) {
    return window.timeMax.value_or(series.first.addYears(kOpenSeriesYears));
}

// How a listing shows the exceptions whose original start the series' rules no longer make.
enum class Orphans {
    listed,  // under their original start, as any other
    hidden,  // not at all
    // Not in a full listing; a listing of changes reports one changed since as removed: it stands for no
    // occurrence any more, and a client that holds it must drop it.
    removedInChanges,
};

// An exception of `master` as a listing shows it: the series' occurrence at its original start as the
// series gives it now, with what the exception changed itself; one whose original start the series'
// rules no longer make, as `orphans` says.
std::optional<QJsonObject> listedException(const QJsonObject& exception, const QJsonObject& master,
                                           const Series& series, const QString& calendarId, Orphans orphans) {
    // An exception's id is the master's id, an underscore and the stamp of the original start. For
    // master "abc" and exception "abc_20260415" the cut is at 3 + 1, leaving "20260415".
    const QString stamp = exception.value(QStringLiteral("id"))
                              .toString()
                              .mid(master.value(QStringLiteral("id")).toString().size() + 1);
    if (orphans != Orphans::listed && !series.occurrenceFor(stamp)) {
        if (orphans == Orphans::hidden) {
            return std::nullopt;
        }
        // Marked cancelled so that the client drops it. `listEvents` still applies its
        // `updatedMin` test afterwards, which keeps older changes out of the listing.
        QJsonObject removed = exceptionAsShown(exception, std::nullopt);
        removed.insert(QStringLiteral("status"), QStringLiteral("cancelled"));
        return removed;
    }
    const std::optional<Occurrence> place = series.placeNamed(stamp);
    // When the stamp names no place in the series, the exception is shown without an occurrence to
    // fill it in.
    return exceptionAsShown(
        exception, place ? std::optional(makeInstance(master, series, *place, calendarId)) : std::nullopt);
}

// The occurrences of a series as a listing with singleEvents shows them: unmodified ones made from the
// series, modified and cancelled ones from their stored records. A deleted series shows every occurrence as
// cancelled.
void appendOccurrences(const FakeGoogleServer::Calendar& calendar, const QJsonObject& master,
                       const Window& window, Orphans orphans, QList<QJsonObject>& items) {
    const QTimeZone zone = calendarZone(calendar.entry);
    // If no series can be made from the master, nothing is added, not even its exceptions.
    const auto series = seriesOf(master, zone);
    if (!series) {
        return;
    }
    const QString masterId = master.value(QStringLiteral("id")).toString();
    const QString calendarId = calendar.entry.value(QStringLiteral("id")).toString();
    const bool seriesDeleted = isCancelled(master);
    // Keyed by id so the loop below can tell quickly which occurrences have a stored record. The
    // hash has no chronological order, so callers that need one must sort the result.
    QHash<QString, QJsonObject> exceptions;
    for (const QJsonObject& record : calendar.events) {
        if (record.value(kRecurringEventId).toString() == masterId) {
            exceptions.insert(record.value(QStringLiteral("id")).toString(), record);
        }
    }
    // Both kinds of occurrence pass through here, so the deleted state and the window apply to
    // them alike.
    const auto show = [&](QJsonObject item) {
        if (seriesDeleted) {
            item.insert(QStringLiteral("status"), QStringLiteral("cancelled"));
        }
        if (overlaps(item, zone, window)) {
            items.append(item);
        }
    };
    for (const Occurrence& occurrence : series->occurrencesBefore(expansionEnd(*series, window))) {
        // Builds the id an exception to this occurrence would have and skips the occurrence if one
        // is stored; otherwise it would appear twice. Given occurrences A, B and C with an
        // exception for B, this loop shows A and C and the next one handles B, even if B was
        // cancelled or moved.
        if (!exceptions.contains(masterId + QLatin1Char('_') + series->stampOf(occurrence))) {
            show(makeInstance(master, *series, occurrence, calendarId));
        }
    }
    // Exceptions are placed by their own (possibly moved) times.
    for (const QJsonObject& exception : std::as_const(exceptions)) {
        if (const auto listed = listedException(exception, master, *series, calendarId, orphans)) {
            show(*listed);
        }
    }
}

// Tells whether any occurrence made by the rules falls in the window. Exceptions are not looked at
// here, because an unexpanded listing considers them as records of their own.
bool seriesTouches(const QJsonObject& master, const QTimeZone& zone, const Window& window) {
    const auto series = seriesOf(master, zone);
    if (!series) {
        return false;
    }
    const QList<Occurrence> occurrences = series->occurrencesBefore(expansionEnd(*series, window));
    return std::any_of(occurrences.cbegin(), occurrences.cend(), [&](const Occurrence& occurrence) {
        // An all-day occurrence ends at the start of the day after its last: one day on 15 April
        // ends on 16 April at 00:00. Counting in days rather than seconds keeps this right when a
        // clock change makes a day 23 or 25 hours long.
        const QDateTime end = series->allDay
                                  ? occurrence.date.addDays(series->durationDays).startOfDay(series->zone)
                                  : occurrence.instant.addSecs(series->durationSeconds);
        // Only `timeMin` is left to test, since the expansion already stopped at `timeMax`.
        return !window.timeMin || end > *window.timeMin;
    });
}

// Every constraint must hold, so an empty list accepts any record. The split is at the first "=",
// so "k=a=b" asks for the value "a=b" under "k". Constraints must have passed
// `checkPropertyConstraints`, which guarantees there is an "=".
bool hasProperties(const QJsonObject& record, const QString& kind, const QStringList& constraints) {
    const QJsonObject properties =
        record.value(QStringLiteral("extendedProperties")).toObject().value(kind).toObject();
    return std::all_of(constraints.cbegin(), constraints.cend(), [&properties](const QString& constraint) {
        const qsizetype equals = constraint.indexOf(QLatin1Char('='));
        const QJsonValue value = properties.value(constraint.left(equals));
        return value.isString() && value.toString() == constraint.mid(equals + 1);
    });
}

void checkPropertyConstraints(const QStringList& constraints, const QString& name) {
    for (const QString& constraint : constraints) {
        // Refuses both a missing "=" (-1) and an empty key (0). "k=" is allowed and matches an
        // empty value.
        if (constraint.indexOf(QLatin1Char('=')) <= 0) {
            throw invalidParameter(name);
        }
    }
}

// One page of `items`, rendered in `zone`, into a "calendar#events" answer.
QJsonObject eventsPage(const FakeGoogleServer::Calendar& calendar, const QList<QJsonObject>& items,
                       qsizetype offset, int pageSize, const QTimeZone& zone, const QString& etag) {
    const QJsonObject& entry = calendar.entry;
    QJsonObject page{
        {QStringLiteral("kind"), QStringLiteral("calendar#events")},
        {QStringLiteral("etag"), etag},
        {QStringLiteral("summary"), entry.value(QStringLiteral("summary"))},
        {QStringLiteral("updated"), formatStamp(Clock::shared().now())},
        {QStringLiteral("timeZone"), entry.value(QStringLiteral("timeZone"))},
        {QStringLiteral("accessRole"), entry.value(QStringLiteral("accessRole"))},
        {QStringLiteral("defaultReminders"), entry.value(QStringLiteral("defaultReminders")).toArray()}};
    if (entry.contains(QStringLiteral("description"))) {
        page.insert(QStringLiteral("description"), entry.value(QStringLiteral("description")));
    }
    QJsonArray rendered;
    // Only the events of this page are rendered. An offset past the end gives an empty list.
    for (qsizetype i = offset; i < std::min(items.size(), offset + pageSize); ++i) {
        rendered.append(renderEvent(items[i], zone));
    }
    page.insert(QStringLiteral("items"), rendered);
    // With 600 items and a page size of 250, offsets 0 and 250 give a token, while offset 500
    // shows the last 100 without one.
    if (offset + pageSize < items.size()) {
        page.insert(QStringLiteral("nextPageToken"), pageTokenFor(offset + pageSize));
    }
    return page;
}

void sortByStart(QList<QJsonObject>& items, const QTimeZone& zone) {
    // The stable sort leaves events with equal starts in the order they were collected.
    std::stable_sort(items.begin(), items.end(), [&zone](const QJsonObject& a, const QJsonObject& b) {
        return startOf(a, zone) < startOf(b, zone);
    });
}

}  // namespace

// Checks all parameters first, then gathers candidates by window, filters them, sorts them and
// cuts out one page. No listing is kept between requests: each page is computed afresh and the
// token is only an offset, so pages line up only if the client repeats its query and the calendar
// has not changed.
ScriptedResponse FakeGoogleServer::listEvents(const ApiRequest& request, Calendar& calendar) {
    const Window window = windowOf(request.queryValue(QStringLiteral("timeMin")),
                                   request.queryValue(QStringLiteral("timeMax")));
    const auto updatedMin =
        timeParameter(request.queryValue(QStringLiteral("updatedMin")), QStringLiteral("updatedMin"));
    // An invalid horizon turns this check off. A time exactly at the horizon is still accepted.
    if (updatedMin && m_updatedMinHorizon.isValid() && *updatedMin < m_updatedMinHorizon) {
        throw GoogleError{
            410, QStringLiteral("updatedMinTooLongAgo"),
            QStringLiteral("The requested minimum modification time lies too far in the past.")};
    }
    const bool singleEvents = request.queryFlag(QStringLiteral("singleEvents"));
    const bool showDeleted = request.queryFlag(QStringLiteral("showDeleted"));
    // A listing of changes since a time always reports the deletions among them.
    const bool includeDeleted = showDeleted || updatedMin.has_value();
    const auto orderBy = request.queryValue(QStringLiteral("orderBy"));
    if (orderBy && *orderBy != QLatin1String("startTime") && *orderBy != QLatin1String("updated")) {
        throw invalidParameter(QStringLiteral("orderBy"));
    }
    // An absent `orderBy` compares unequal to the text, so a request without one passes.
    if (orderBy == QLatin1String("startTime") && !singleEvents) {
        throw GoogleError{
            400, QStringLiteral("badRequest"),
            QStringLiteral("The requested ordering is not available for the particular query.")};
    }
    const int pageSize = maxResultsValue(request.queryValue(QStringLiteral("maxResults")), 250, 2500);
    const qsizetype offset = offsetOfPageToken(request.queryValue(QStringLiteral("pageToken")));
    const QStringList privateConstraints = request.queryValues(QStringLiteral("privateExtendedProperty"));
    const QStringList sharedConstraints = request.queryValues(QStringLiteral("sharedExtendedProperty"));
    checkPropertyConstraints(privateConstraints, QStringLiteral("privateExtendedProperty"));
    checkPropertyConstraints(sharedConstraints, QStringLiteral("sharedExtendedProperty"));
    const QTimeZone zone = calendarZone(calendar.entry);
    // The server's setting to list orphans wins over everything else. Otherwise a listing of
    // changes reports them as removed and a full listing leaves them out.
    const Orphans orphans = m_orphanedExceptions == OrphanedExceptions::listed ? Orphans::listed
                            : updatedMin                                       ? Orphans::removedInChanges
                                                                               : Orphans::hidden;
    const auto zoneName = request.queryValue(QStringLiteral("timeZone"));
    // The requested zone affects only how events are rendered; the window, the series and the
    // sorting keep using the calendar's own zone.
    const auto responseZone = zoneName ? zoneNamed(*zoneName) : zone;
    if (!responseZone) {
        throw invalidParameter(QStringLiteral("timeZone"));
    }

    QList<QJsonObject> candidates;
    for (const QJsonObject& record : calendar.events) {
        // Records come in three kinds, told apart by their keys: exceptions name their series,
        // masters carry a recurrence, and the rest are single events. Each kind is placed in the
        // window in its own way.
        if (record.contains(kRecurringEventId)) {
            if (singleEvents) {
                continue;  // shown with its series
            }
            const QString masterId = record.value(kRecurringEventId).toString();
            const auto master = std::find_if(
                calendar.events.cbegin(), calendar.events.cend(),
                [&](const QJsonObject& r) { return r.value(QStringLiteral("id")).toString() == masterId; });
            // An exception whose master is gone, or whose master gives no series, is not listed.
            const auto series = master != calendar.events.cend() ? seriesOf(*master, zone) : std::nullopt;
            const auto shown = series ? listedException(record, *master, *series,
                                                        calendar.entry.value("id").toString(), orphans)
                                      : std::nullopt;
            // The window is tested against the exception as shown, so one moved out of the window
            // disappears and one moved in appears. Those of a deleted series need
            // `includeDeleted`, even if they are not cancelled themselves.
            if (shown && (!isCancelled(*master) || includeDeleted) && overlaps(*shown, zone, window)) {
                candidates.append(*shown);
            }
        } else if (record.contains(QStringLiteral("recurrence"))) {
            if (singleEvents) {
                appendOccurrences(calendar, record, window, orphans, candidates);
            } else if (seriesTouches(record, zone, window)) {
                candidates.append(record);
            }
        } else if (overlaps(record, zone, window)) {
            candidates.append(record);
        }
    }

    QList<QJsonObject> items;
    for (const QJsonObject& item : std::as_const(candidates)) {
        // Cancelled occurrences of a live series are listed when the series itself is not expanded.
        const bool cancelledShown = includeDeleted || (!singleEvents && item.contains(kRecurringEventId));
        if (isCancelled(item) && !cancelledShown) {
            continue;
        }
        const auto updated = parseRfc3339(item.value(QStringLiteral("updated")).toString());
        // An event changed exactly at `updatedMin` is kept. One without a readable change time is
        // left out, but only when `updatedMin` was given.
        if (updatedMin && (!updated || *updated < *updatedMin)) {
            continue;
        }
        if (!hasProperties(item, QStringLiteral("private"), privateConstraints) ||
            !hasProperties(item, QStringLiteral("shared"), sharedConstraints)) {
            continue;
        }
        items.append(item);
    }
    if (orderBy == QLatin1String("startTime")) {
        sortByStart(items, zone);
    } else if (orderBy == QLatin1String("updated")) {
        // The parsed times are optionals, and an empty one sorts before any value, so events
        // without a readable change time come first.
        std::stable_sort(items.begin(), items.end(), [](const QJsonObject& a, const QJsonObject& b) {
            return parseRfc3339(a.value(QStringLiteral("updated")).toString()) <
                   parseRfc3339(b.value(QStringLiteral("updated")).toString());
        });
    }
    // Paging comes last because the offset counts events that survived the filters, in their final
    // order.
    return jsonResponse(eventsPage(calendar, items, offset, pageSize, *responseZone, newEtag()));
}

ScriptedResponse FakeGoogleServer::listInstances(const ApiRequest& request, Calendar& calendar,
                                                 const QString& eventId) {
    const Window window = windowOf(request.queryValue(QStringLiteral("timeMin")),
                                   request.queryValue(QStringLiteral("timeMax")));
    const bool showDeleted = request.queryFlag(QStringLiteral("showDeleted"));
    const int pageSize = maxResultsValue(request.queryValue(QStringLiteral("maxResults")), 250, 2500);
    const qsizetype offset = offsetOfPageToken(request.queryValue(QStringLiteral("pageToken")));
    // The id of an exception is not accepted here and leads to the 404, since only a master or a
    // single event can have instances.
    const auto master =
        std::find_if(calendar.events.cbegin(), calendar.events.cend(), [&](const QJsonObject& r) {
            return r.value(QStringLiteral("id")).toString() == eventId && !r.contains(kRecurringEventId);
        });
    if (master == calendar.events.cend()) {
        throw standardError(404);
    }
    // A deleted series is told apart from an unknown one by the 410. It also means the expansion
    // below runs only for live series.
    if (isCancelled(*master)) {
        throw standardError(410);
    }
    const QTimeZone zone = calendarZone(calendar.entry);
    QList<QJsonObject> items;
    // A single event counts as its own only instance, provided it overlaps the window.
    if (master->contains(QStringLiteral("recurrence"))) {
        appendOccurrences(
            calendar, *master, window,
            m_orphanedExceptions == OrphanedExceptions::listed ? Orphans::listed : Orphans::hidden, items);
    } else if (overlaps(*master, zone, window)) {
        items.append(*master);
    }
    // Cancelled occurrences have to go before the page is cut; otherwise pages would come out
    // short and the offsets would count events the client never sees.
    items.removeIf([showDeleted](const QJsonObject& item) { return isCancelled(item) && !showDeleted; });
    sortByStart(items, zone);
    return jsonResponse(eventsPage(calendar, items, offset, pageSize, zone, newEtag()));
}
