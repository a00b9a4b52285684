#pragma once

// A Google series with occurrences changed on their own, on the fake Google server and loaded by a
// state, and the user's ways of changing it from one occurrence: the editor and the drags, each ending
// with the answer to the scope question.

#include "event_changes_fixture.h"

#include "state/event_editor_model.h"
#include "support/fake_google_records.h"

#include <QSignalSpy>

#include <algorithm>
#include <functional>

class GoogleSeriesFixture : public EventChangesFixture {
protected:
    // The series and its occurrences as another device changed them (each with its "originalStartTime"),
    // loaded by a new state.
    std::unique_ptr<AppState> stateOver(const QJsonObject& series, const QList<QJsonObject>& changed) {
        const QString seriesId = m_google.addEvent(kA, kA, series);
        for (QJsonObject occurrence : changed) {
            occurrence.insert("recurringEventId", seriesId);
            m_google.addEvent(kA, kA, occurrence);
        }
        auto state = makeChangingState({addGoogleCalendar(kA, kA, QStringLiteral("Work"))});
        awaitTask(state->refresh(true));
        return state;
    }
    // Every series Google holds deleted (with its occurrences), so that a row starts afresh.
    void clearServer() {
        for (const QJsonObject& stored : m_google.storedEvents(kA, kA)) {
            if (!fake_google::isCancelled(stored) && !stored.contains("recurringEventId")) {
                m_google.deleteAsAnotherDevice(kA, kA, stored.value("id").toString());
            }
        }
        m_google.clearFaults();
    }
    // Every series record Google holds that is not deleted, in the order they were made.
    [[nodiscard]] QList<QJsonObject> liveSeries() const {
        QList<QJsonObject> found;
        for (const QJsonObject& stored : m_google.storedEvents(kA, kA)) {
            if (stored.contains("recurrence") && !fake_google::isCancelled(stored)) {
                found.append(stored);
            }
        }
        return found;
    }
    // How many records Google holds in `location` that are not deleted.
    [[nodiscard]] int liveRecordsIn(const QString& location) const {
        int count = 0;
        for (const QJsonObject& stored : m_google.storedEvents(kA, kA)) {
            count +=
                !fake_google::isCancelled(stored) && stored.value("location").toString() == location ? 1 : 0;
        }
        return count;
    }
    // The events the state shows, in the order of their starts.
    static QList<CalendarEvent> inOrder(const AppState& state) {
        QList<CalendarEvent> events = state.events.value();
        std::stable_sort(events.begin(), events.end(),
                         [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
        return events;
    }
    // Those events as `line` describes each.
    static QStringList linesOf(const AppState& state,
                               const std::function<QString(const CalendarEvent&)>& line) {
        QStringList lines;
        for (const CalendarEvent& event : inOrder(state)) {
            lines.append(line(event));
        }
        return lines;
    }
    // The event the state shows on that day in Tokyo.
    static std::optional<CalendarEvent> shownOn(const AppState& state, const QDate& day) {
        for (const CalendarEvent& event : state.events.value()) {
            if (event.start.toTimeZone(QTimeZone("Asia/Tokyo")).date() == day) {
                return event;
            }
        }
        return std::nullopt;
    }
};

// Both listings Google may give of records whose starts their series no longer makes.
struct OrphanListing {
    const char* name;
    FakeGoogleServer::OrphanedExceptions orphans;
};
inline const OrphanListing kOrphanListings[] = {
    {"orphaned records listed", FakeGoogleServer::OrphanedExceptions::listed},
    {"orphaned records hidden", FakeGoogleServer::OrphanedExceptions::hidden}};

// A change the user makes from `shown` and applies with the scope.
using SeriesChange = std::function<void(AppState&, const CalendarEvent& shown, RepeatScope)>;

// In the editor: `edit`, then "Save" and the scope (a single event is saved without the question).
inline SeriesChange inEditor(std::function<void(EventEditorModel&)> edit) {
    return [edit = std::move(edit)](AppState& state, const CalendarEvent& shown, RepeatScope scope) {
        EventEditorModel model(state, shown, shown.start, NewEventTime::editorsHour, std::nullopt);
        model.loadInitialState();
        edit(model);
        QSignalSpy dismissed(&model, &EventEditorModel::dismissRequested);
        model.requestSave();
        // Only an occurrence of a series asks.
        ASSERT_EQ(model.showRecurrenceScope.value(), shown.recurringEventId.has_value());
        if (!shown.recurringEventId) {
            EXPECT_TRUE(dismissed.size() == 1 || dismissed.wait(kTestPatienceMs));
            return;
        }
        const EditorDialog::Action action = scope == RepeatScope::allEvents ? EditorDialog::Action::allEvents
                                            : scope == RepeatScope::thisAndFollowing
                                                ? EditorDialog::Action::thisAndFollowing
                                                : EditorDialog::Action::thisEventOnly;
        awaitTask(model.perform(action));
        EXPECT_TRUE(dismissed.size() == 1 || dismissed.wait(kTestPatienceMs));
    };
}

// A drag of the time grid or the month view, parked for the scope question and then committed; written
// whole exactly when nothing is reported.
inline SeriesChange byDrag(std::function<QCoro::Task<bool>(AppState&, const CalendarEvent&)> gesture) {
    return [gesture = std::move(gesture)](AppState& state, const CalendarEvent& shown, RepeatScope scope) {
        EXPECT_TRUE(awaitTask(gesture(state, shown)));
        ASSERT_TRUE(state.pendingDragMove->has_value()) << "parked for the scope question";
        const bool written = awaitTask(state.commitPendingDragMove(scope));
        EXPECT_EQ(written, !state.errorMessage->has_value());
    };
}

// Dropped `days` later in the month view (earlier when negative).
inline SeriesChange droppedDaysLater(int days) {
    return byDrag([days](AppState& state, const CalendarEvent& shown) {
        const QTimeZone tokyo("Asia/Tokyo");
        const QDate day = shown.start.toTimeZone(tokyo).date().addDays(days);
        return state.moveEventToDay(shown, QDateTime(day, QTime(0, 0), tokyo));
    });
}

// Dragged an hour later in the time grid.
inline SeriesChange anHourLater() {
    return byDrag(
        [](AppState& state, const CalendarEvent& shown) { return state.moveEventBy(shown, 60, 0); });
}
