#include "state/google_series_placing.h"

#include "services/oauth_manager.h"
#include "state/event_write_support.h"
#include "state/google_event_deletion.h"

#include <algorithm>

using namespace EventWrites;
using namespace GoogleSeriesExceptions;

QCoro::Task<QList<NamedFailure>> placeOccurrences(GoogleCalendarAPI& api, QString account, QString calendarId,
                                                  QString seriesId, SeriesShape series,
                                                  SeriesRules::Series rules, QList<Wanted> wanted,
                                                  bool othersPlain) {
    QList<NamedFailure> failures;
    if (wanted.isEmpty() && !othersPlain) {
        co_return failures;
    }
    // Only around the wanted places, unless every occurrence is to be looked at.
    QDateTime first = rules.start;
    std::optional<QDateTime> until;
    if (!othersPlain) {
        first = wanted.first().place;
        QDateTime last = first;
        for (const Wanted& one : std::as_const(wanted)) {
            first = std::min(first, one.place);
            last = std::max(last, one.place);
        }
        until = last.addDays(1);
    }
    QList<GoogleCalendarAPI::GEvent> instances;
    try {
        instances = co_await api.listInstances(account, calendarId, seriesId, first.addDays(-1), true, until);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        for (const Wanted& one : std::as_const(wanted)) {
            failures.append({one.named, failure});
        }
        co_return failures;
    }
    CalendarInfo calendar;
    calendar.id = calendarId;
    QList<QDateTime> originals;
    for (const GoogleCalendarAPI::GEvent& instance : std::as_const(instances)) {
        originals.append(originalStartOf(instance));
    }
    const QList<bool> made = othersPlain ? SeriesRules::makesStarts(rules, originals) : QList<bool>();
    QList<bool> placed(wanted.size(), false);
    for (qsizetype index = 0; index < instances.size(); ++index) {
        const GoogleCalendarAPI::GEvent& instance = instances[index];
        const QDateTime& original = originals[index];
        const auto match = std::find_if(wanted.cbegin(), wanted.cend(),
                                        [&original](const Wanted& one) { return one.place == original; });
        const bool cancelled = instance.status == QLatin1String("cancelled");
        Wanted plain;
        const Wanted* target = nullptr;
        if (match != wanted.cend()) {
            placed[match - wanted.cbegin()] = true;
            target = &*match;
        } else if (othersPlain && original.isValid() && made[index]) {
            plain.place = original;
            plain.draft = occurrenceOf(series, original);
            plain.reminders = instance.reminders;
            plain.named = titledDayText(plain.draft.summary, plain.draft.start);
            target = &plain;
        } else {
            continue;
        }
        const QString path = GoogleCalendarAPI::eventPath(calendarId, instance.id);
        try {
            if (target->cancelled) {
                if (!cancelled) {
                    const GoogleEventDeletion deletion =
                        co_await deleteGoogleEvent(api, account, calendarId, instance.id);
                    if (!deletion.deleted()) {
                        failures.append({target->named, deletion.failure});
                    }
                }
                continue;
            }
            const std::optional<CalendarEvent> shown =
                cancelled ? std::nullopt : GoogleCalendarAPI::makeCalendarEvent(instance, account, calendar);
            if (!cancelled && !shown) {
                continue;  // no times that read: nothing to compare with
            }
            const QJsonObject patch =
                patchTowards(shown ? draftFromEvent(*shown) : EventDraft(), cancelled, *target, series.zone);
            if (!patch.isEmpty()) {
                // Sent again while unanswered: the same patch twice does no harm.
                co_await patchUntilAnswered(api, account, path, {}, patch);
            }
        } catch (...) {
            failures.append({target->named, std::current_exception()});
        }
    }
    // An occurrence the changed series does not make (its rules end before it): nothing holds it.
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (!placed[i] && !wanted[i].cancelled) {
            failures.append(withoutOccurrenceInChangedSeries(wanted[i].named));
        }
    }
    co_return failures;
}
