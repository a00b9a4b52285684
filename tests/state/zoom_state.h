#pragma once

// A state object whose Zoom is the network service over the fake Zoom and relay (ZoomRig); the other
// services are the recording fakes of the state tests.

#include "state/state_fakes.h"
#include "support/await_task.h"
#include "support/zoom_rig.h"

#include <QUrlQuery>

#include <functional>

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
    // Starts a browser sign-in through the state and answers it as the relay's page can: with a hand-off
    // through the application's address that carries the sign-in's state. `handoff` makes the value from the
    // sign-in's challenge. Returns what the hand-off returned; the sign-in ends with it.
    std::optional<QString> handOverThroughTheAddress(
        const std::function<QString(ZoomState&, QString)>& handoff) {
        QCoro::Task<std::optional<QString>> connecting = state->connectZoom();
        EXPECT_TRUE(waitUntil([this] { return !rig.browser.opened().isEmpty(); }));
        const QUrlQuery consent(rig.browser.opened().last());
        const std::optional<QString> result = awaitTask(state->completeZoomHandoff(
            handoff(*this, consent.queryItemValue(QStringLiteral("code_challenge"))),
            consent.queryItemValue(QStringLiteral("state"))));
        awaitTask(std::move(connecting));
        return result;
    }

    InMemoryPreferencesStore preferences;
    FakeOAuthManager oauth;
    FakeCalendarAPI api;
    FakeEventKitService eventKit;
    RecordingEventRefresher refresher;
    ZoomRig rig;
    std::unique_ptr<AppState> state;
};
