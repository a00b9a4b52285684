/*
 * Starts a complete application on the fakes of the two-account fixture and hands a test one event
 * that already has a copy. A test calls startWithMirroredEvent first, as there is no application
 * before that. It waits for the start to finish, then puts the accounts and calendars into the
 * state, and only then creates the event through it. A timeout or a failed creation gives an empty
 * optional, which the caller has to check.
 */
#pragma once

// The whole application over two Google accounts, with "Mirror E" made in the work calendar and mirrored
// into the team calendar.
#include "app/daymosaic_app.h"
#include "app/whole_app_fakes.h"
#include "state/appearance_controller.h"
#include "state/event_changes_fixture.h"
#include "support/await_task.h"
#include "support/patience.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

class MirroredEventAppFixture : public TwoAccountsFixture {
protected:
    // These two are handed to the application by pointer, so they stand before it and are
    // destroyed after it.
    HeadlessAppearanceController m_appearance;
    QuietMaintenance m_maintenance;
    std::unique_ptr<DaymosaicApp> m_app;

    void TearDown() override {
        // The application goes before the base fixture is torn down, because it works with that
        // fixture's services.
        m_app.reset();
        TwoAccountsFixture::TearDown();
    }

    // Starts the application with its main window shown, makes the mirrored event and returns it as the
    // state shows it.
    std::optional<CalendarEvent> startWithMirroredEvent() {
        AppStateServices all = services();
        all.zoom = &m_zoom;
        all.calendarAPI = &m_calls;
        all.appearance = &m_appearance;
        all.maintenance = &m_maintenance;
        m_app = std::make_unique<DaymosaicApp>(false, all);
        // The spy has to exist before the window is shown, or a start that finishes during that
        // call would be missed.
        QSignalSpy started(m_app.get(), &DaymosaicApp::startFinished);
        m_app->showMainWindow();
        if (!QTest::qWaitFor([&] { return !started.isEmpty(); }, kTestPatienceMs)) {
            return std::nullopt;
        }
        AppState& state = m_app->state();
        state.accounts = QList<GoogleAccount>{account(kA), account(kB)};
        state.calendars = QList<CalendarInfo>{m_work, m_team};

        EventDraft draft;
        draft.summary = QStringLiteral("Mirror E");
        draft.start = tokyo(2024, 3, 6, 10);
        draft.end = tokyo(2024, 3, 6, 11);
        if (!awaitTask(
                state.createEventWithMirrors(m_work, draft, {{m_team.calendarKey(), false}}, false, false))) {
            return std::nullopt;
        }
        std::optional<CalendarEvent> origin;
        if (!QTest::qWaitFor(
                [&] {
                    for (const CalendarEvent& event : state.events.value()) {
                        // The calendar is compared too: the copy carries the same title and could
                        // otherwise be returned as the origin.
                        if (event.calendarId == kA && event.summary == QStringLiteral("Mirror E")) {
                            origin = event;
                        }
                    }
                    return origin.has_value();
                },
                kTestPatienceMs)) {
            return std::nullopt;
        }
        return origin;
    }
};
