#include "logic/slot_finder.h"

#include "foundation/app_time_zone.h"
#include "foundation/text_chooser.h"

#include <algorithm>
#include <vector>

namespace {

constexpr qint64 kMinuteMs = 60 * 1000;

// Intervals in milliseconds since the epoch: the search compares millions of them on a busy month.
struct Millis {
    qint64 start = 0;
    qint64 end = 0;
};

bool overlaps(const Millis& candidate, const Millis& busy) {
    return candidate.start < busy.end && candidate.end > busy.start;
}

bool overlapsAny(const Millis& candidate, const std::vector<Millis>& busy) {
    return std::any_of(busy.begin(), busy.end(),
                       [&candidate](const Millis& interval) { return overlaps(candidate, interval); });
}

// Sorted by start; intervals that overlap or touch become one, so the ends ascend too. A candidate of
// some length overlaps the joined interval exactly when it overlaps one of its parts.
std::vector<Millis> merged(std::vector<Millis> busy) {
    std::sort(busy.begin(), busy.end(), [](const Millis& a, const Millis& b) { return a.start < b.start; });
    std::vector<Millis> joined;
    for (const Millis& interval : busy) {
        if (!joined.empty() && interval.start <= joined.back().end) {
            joined.back().end = std::max(joined.back().end, interval.end);
        } else {
            joined.push_back(interval);
        }
    }
    return joined;
}

bool overlapsMerged(const Millis& candidate, const std::vector<Millis>& joined) {
    // The first interval that ends after the candidate starts is the only one that can overlap it.
    const auto next =
        std::upper_bound(joined.begin(), joined.end(), candidate.start,
                         [](qint64 start, const Millis& interval) { return start < interval.end; });
    return next != joined.end() && next->start < candidate.end;
}

// The first attendee entry flagged as the user's own decides; later ones are not looked at.
bool ownEntryDeclined(const CalendarEvent& event) {
    for (const Attendee& attendee : event.attendees) {
        if (attendee.isSelf) {
            return attendee.responseStatus == AttendeeResponse::declined;
        }
    }
    return false;
}

std::vector<Millis> busyIntervals(const QList<CalendarEvent>& events, const SlotFinderConfig& config) {
    const qint64 buffer = qint64{config.bufferMinutes} * kMinuteMs;
    std::vector<Millis> busy;
    busy.reserve(static_cast<size_t>(events.size()));
    for (const CalendarEvent& event : events) {
        if ((event.isAllDay && config.ignoreAllDay) || ownEntryDeclined(event) || !event.start.isValid() ||
            !event.end.isValid()) {
            continue;
        }
        const Millis interval{event.start.toMSecsSinceEpoch() - buffer,
                              event.end.toMSecsSinceEpoch() + buffer};
        if (interval.end > interval.start) {
            busy.push_back(interval);
        }
    }
    return busy;
}

QDateTime instant(qint64 millis) {
    return QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc());
}

}  // namespace

QList<TimeInterval> findFreeSlots(const QList<CalendarEvent>& events, const QDateTime& earliestStart,
                                  const SlotFinderConfig& config, const AppCalendar& calendar,
                                  const QString& localeCode, BusyLookup lookup) {
    Q_UNUSED(localeCode);
    QList<TimeInterval> slots;
    if (config.durationMinutes < 1 || config.days < 1 || !earliestStart.isValid()) {
        return slots;
    }
    std::vector<Millis> busy = busyIntervals(events, config);
    if (lookup == BusyLookup::merged) {
        busy = merged(std::move(busy));
    }
    const auto isBusy = [&busy, lookup](const Millis& candidate) {
        return lookup == BusyLookup::merged ? overlapsMerged(candidate, busy) : overlapsAny(candidate, busy);
    };
    const qint64 step = qint64{std::max(config.stepMinutes, 5)} * kMinuteMs;
    const qint64 length = qint64{config.durationMinutes} * kMinuteMs;
    const qint64 earliest = earliestStart.toMSecsSinceEpoch();
    const QDate firstDay = calendar.dateOf(earliestStart);

    for (int index = 0; index < config.days; ++index) {
        const QDate day = firstDay.addDays(index);
        // Qt numbers Saturday 6 and Sunday 7.
        if (!day.isValid() || (config.weekdaysOnly && day.dayOfWeek() >= Qt::Saturday)) {
            continue;
        }
        const QDateTime opens = calendar.wallClockTime(day, config.workStartHour, 0);
        const QDateTime closes = calendar.wallClockTime(day, config.workEndHour, 0);
        if (!opens.isValid() || !closes.isValid()) {
            continue;
        }
        const qint64 windowStart = opens.toMSecsSinceEpoch();
        const qint64 windowEnd = closes.toMSecsSinceEpoch();
        if (windowEnd <= windowStart) {
            continue;
        }
        qint64 start = windowStart;
        if (index == 0 && earliest > windowStart) {
            // The grid stays anchored at the window start: the first step that reaches the earliest start.
            start += (earliest - windowStart + step - 1) / step * step;
        }
        for (; start + length <= windowEnd; start += step) {
            const Millis candidate{start, start + length};
            if (start >= earliest && !isBusy(candidate)) {
                slots.append({instant(candidate.start), instant(candidate.end)});
                if (slots.size() >= config.maxSlots) {
                    return slots;
                }
            }
        }
    }
    return slots;
}

bool slotOverlapsBusy(const TimeInterval& candidate, const QList<TimeInterval>& busy) {
    const Millis span{candidate.start.toMSecsSinceEpoch(), candidate.end.toMSecsSinceEpoch()};
    return std::any_of(busy.begin(), busy.end(), [&span](const TimeInterval& interval) {
        return overlaps(span, {interval.start.toMSecsSinceEpoch(), interval.end.toMSecsSinceEpoch()});
    });
}

QString slotDurationText(int minutes) {
    if (minutes < 60) {
        return Lf(QStringLiteral("%d分"), QStringLiteral("%d min"), minutes);
    }
    if (minutes % 60 != 0) {
        return Lf(QStringLiteral("%1$d時間%2$d分"), QStringLiteral("%1$d hr %2$d min"), minutes / 60,
                  minutes % 60);
    }
    return Lf(QStringLiteral("%d時間"), QStringLiteral("%d hr"), minutes / 60);
}

QString slotProposalText(const QList<TimeInterval>& slots, int durationMinutes) {
    if (slots.isEmpty()) {
        return {};
    }
    QStringList lines;
    lines.append(Lf(QStringLiteral("以下の日程でご都合いかがでしょうか。（所要%1$@／%2$@）"),
                    QStringLiteral("Would any of these times work for you? (%1$@, %2$@)"),
                    slotDurationText(durationMinutes), QString::fromUtf8(appTimeZone().id())));
    lines.append(QString());
    const DateFormatter day = makeDateFormatter(QStringLiteral("MMMdE"));
    const DateFormatter time = makeDateFormatter(QStringLiteral("jmm"));
    const QString separator = L(QStringLiteral("〜"), QStringLiteral("–"));
    for (const TimeInterval& slot : slots) {
        lines.append(day.format(slot.start) + QLatin1Char(' ') + time.format(slot.start) + separator +
                     time.format(slot.end));
    }
    return lines.join(QLatin1Char('\n'));
}
