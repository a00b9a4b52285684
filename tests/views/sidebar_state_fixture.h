#pragma once

// A real state for the sidebar's widgets: Google on recording fakes, the local calendars in a real
// store inside a temporary home, English texts, and the event loads recorded instead of run.
#include "platform/vdir_calendar_store.h"
#include "services/local_event_kit_service.h"
#include "state/state_fakes.h"
#include "support/locale_scopes.h"
#include "support/temp_home.h"

class SidebarStateFixture : public ::testing::Test {
protected:
    TempHome m_home;
    InterfaceLanguage m_english{QStringLiteral("en")};
    InMemoryPreferencesStore m_store;
    FakeOAuthManager m_oauth;
    FakeCalendarAPI m_api;
    LocalEventKitService m_local{
        std::make_unique<VdirCalendarStore>(m_home.dataHome() + QStringLiteral("/daymosaic/calendars"))};
    RecordingEventRefresher m_refresher;
    std::unique_ptr<AppState> m_state;

    [[nodiscard]] AppStateServices services() {
        AppStateServices services;
        services.preferences = &m_store;
        services.oauth = &m_oauth;
        services.calendarAPI = &m_api;
        services.eventKit = &m_local;
        services.events = &m_refresher;
        return services;
    }
};
