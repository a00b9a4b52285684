#pragma once

// A state object whose Zoom is the network service over the fake Zoom and relay (ZoomRig); the other
// services are the recording fakes of the state tests.

#include "state/state_fakes.h"
#include "support/await_task.h"
#include "support/zoom_rig.h"

struct ZoomState {
    ZoomState() {
        AppStateServices services;
        services.preferences = &preferences;
        services.oauth = &oauth;
        services.calendarAPI = &api;
        services.eventKit = &eventKit;
        services.events = &refresher;
        services.zoom = &rig.service;
        state = std::make_unique<AppState>(services);
    }

    static EventDraft draft(QDateTime start, QDateTime end, std::optional<QString> notes = std::nullopt) {
        EventDraft draft;
        draft.summary = QStringLiteral("Planning");
        draft.description = std::move(notes);
        draft.start = std::move(start);
        draft.end = std::move(end);
        return draft;
    }
    // Runs a browser sign-in through the state, the test playing the browser.
    std::optional<QString> signInThroughTheBrowser(bool consent) {
        QCoro::Task<std::optional<QString>> connecting = state->connectZoom();
        EXPECT_TRUE(waitUntil([this] { return !rig.browser.opened().isEmpty(); }));
        if (!consent) {
            rig.zoom.refuseNextConsent();
        }
        browseFollowingRedirects(rig.browser.opened().last());
        return awaitTask(std::move(connecting));
    }

    InMemoryPreferencesStore preferences;
    FakeOAuthManager oauth;
    FakeCalendarAPI api;
    FakeEventKitService eventKit;
    RecordingEventRefresher refresher;
    ZoomRig rig;
    std::unique_ptr<AppState> state;
};
