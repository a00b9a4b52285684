#include "state/event_write_queue.h"

EventWriteQueue& EventWriteQueue::of(QObject& state) {
    auto* queue = state.findChild<EventWriteQueue*>(QString(), Qt::FindDirectChildrenOnly);
    if (!queue) {
        queue = new EventWriteQueue(&state);
    }
    return *queue;
}

EventWriteQueue::Place::Place(EventWriteQueue& queue, QString key, quint64 sequence)
    : m_queue(&queue), m_key(std::move(key)), m_sequence(sequence) {}

EventWriteQueue::Place::Place(Place&& other) noexcept
    : m_queue(std::exchange(other.m_queue, nullptr)),
      m_key(std::move(other.m_key)),
      m_sequence(other.m_sequence) {}

EventWriteQueue::Place::~Place() {
    if (!m_queue) {
        return;
    }
    const auto found = m_queue->m_runs.find(m_key);
    if (found != m_queue->m_runs.end() && --found->second->members == 0) {
        m_queue->m_runs.erase(found);
    }
}

EventWriteQueue::Run& EventWriteQueue::Place::run() const {
    return *m_queue->m_runs.at(m_key);
}

void EventWriteQueue::Place::changesTimes(const QDateTime& start, const QDateTime& end) {
    run().newestTimes = m_sequence;
    run().shownTimes = std::pair{start, end};
}

void EventWriteQueue::Place::timesNotWritten() {
    if (run().newestTimes == m_sequence) {
        run().shownTimes = std::nullopt;
    }
}

const CalendarEvent& EventWriteQueue::Place::base() const {
    return run().stored ? *run().stored : run().before;
}

QList<EventDraft> EventWriteQueue::Place::knownVersions() const {
    QList<EventDraft> versions{draftFromEvent(base())};
    versions.append(run().unanswered);
    return versions;
}

void EventWriteQueue::Place::answered(const CalendarEvent& stored) {
    run().stored = stored;
    run().unanswered.clear();
}

EventWriteQueue::Place EventWriteQueue::join(const CalendarEvent& event) {
    std::unique_ptr<Run>& run = m_runs[event.eventKey()];
    if (!run) {
        run = std::make_unique<Run>();
        run->before = event;
    }
    ++run->members;
    return Place(*this, event.eventKey(), ++run->lastSequence);
}

QList<CalendarEvent> EventWriteQueue::withQueuedTimes(QList<CalendarEvent> events) const {
    applyQueuedTimes(events, queuedTimes());
    return events;
}

EventWriteQueue::QueuedTimes EventWriteQueue::queuedTimes() const {
    QueuedTimes times;
    for (const auto& [key, run] : m_runs) {
        if (run->shownTimes) {
            times.insert(key, *run->shownTimes);
        }
    }
    return times;
}

void EventWriteQueue::applyQueuedTimes(QList<CalendarEvent>& events, const QueuedTimes& times) {
    if (times.isEmpty()) {
        return;
    }
    for (CalendarEvent& event : events) {
        const auto found = times.constFind(event.eventKey());
        if (found != times.cend()) {
            event.start = found->first;
            event.end = found->second;
        }
    }
}
