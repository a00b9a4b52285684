#pragma once

#include "foundation/async_mutex.h"
#include "models/calendar_event.h"
#include "models/event_draft.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <utility>

// The writes to one Google event go one at a time, in the order they were asked for. A run lasts while
// any write to the event is queued or under way; within it each write is meant for the version the
// write before it left (not for the version loaded when the gesture began), and only the newest of the
// queued changes of the times is sent. Main thread only; one per state object, which owns it.
class EventWriteQueue : public QObject {
    Q_OBJECT

    struct Run {
        AsyncMutex mutex;
        int members = 0;
        quint64 lastSequence = 0;
        quint64 newestTimes = 0;              // sequence of the newest change of the times
        CalendarEvent before;                 // the event as shown before the run's first change
        std::optional<CalendarEvent> stored;  // the event as the newest answer of the run stored it
        QList<EventDraft> unanswered;         // sent in this run without an answer: perhaps stored
        std::optional<std::pair<QDateTime, QDateTime>> shownTimes;  // the newest change of the times
    };

public:
    // The queue of `state`, made on first use.
    [[nodiscard]] static EventWriteQueue& of(QObject& state);

    // One write's place in the run of its event: taken before the write first waits, left when it ends.
    class Place {
    public:
        Place(EventWriteQueue& queue, QString key, quint64 sequence);
        Place(Place&& other) noexcept;
        Place(const Place&) = delete;
        Place& operator=(const Place&) = delete;
        Place& operator=(Place&&) = delete;
        ~Place();

        // Waits until every write asked for before this one has ended.
        [[nodiscard]] AsyncMutex::Awaiter turn() const { return run().mutex.lock(); }

        // This write changes the times to these (shown) ones: a queued change of the times before it
        // is replaced.
        void changesTimes(const QDateTime& start, const QDateTime& end);
        // This write's times were not stored: the loaded times show again.
        void timesNotWritten();
        // A later change of the times was asked for before this one was sent: it carries them.
        [[nodiscard]] bool timesSuperseded() const { return run().newestTimes > m_sequence; }
        // No later write to the event is queued.
        [[nodiscard]] bool isLast() const { return run().lastSequence == m_sequence; }

        // The version this write is meant for: the newest answer of the run, else the event as loaded
        // before the run.
        [[nodiscard]] const CalendarEvent& base() const;
        // The etag of the newest answer of the run, when one came.
        [[nodiscard]] std::optional<QString> answeredEtag() const {
            return run().stored ? run().stored->etag : std::nullopt;
        }
        // The event as shown before the run's first change: what undo goes back to.
        [[nodiscard]] const CalendarEvent& before() const { return run().before; }
        // What this client knows the stored event may hold: the base and the changes sent without an
        // answer.
        [[nodiscard]] QList<EventDraft> knownVersions() const;

        void answered(const CalendarEvent& stored);
        void unanswered(const EventDraft& sent) { run().unanswered.append(sent); }

    private:
        [[nodiscard]] Run& run() const;

        EventWriteQueue* m_queue;
        QString m_key;
        quint64 m_sequence;
    };

    // A place at the end of the run of `event` (a new run starts with the event as it is given).
    [[nodiscard]] Place join(const CalendarEvent& event);

    // The events with the newest times of a queued change in place of the loaded ones: a load that ends
    // while a change is on its way does not move the block back.
    [[nodiscard]] QList<CalendarEvent> withQueuedTimes(QList<CalendarEvent> events) const;
    // The same in two steps, the second on any thread: the newest times by event key, then put in place.
    using QueuedTimes = QHash<QString, std::pair<QDateTime, QDateTime>>;
    [[nodiscard]] QueuedTimes queuedTimes() const;
    static void applyQueuedTimes(QList<CalendarEvent>& events, const QueuedTimes& times);

    // Identifiers chosen for new Google events whose creation has not been seen to succeed, by calendar
    // and body: the same creation tried again reuses its identifier.
    QHash<QString, QString> unconfirmedCreates;

private:
    using QObject::QObject;

    std::map<QString, std::unique_ptr<Run>> m_runs;
};
