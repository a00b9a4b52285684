#pragma once

#include "services/local_event_kit_service.h"
#include "services/local_reminders_service.h"

// The calendars and to-dos kept on this computer, for the application's run. Each store lives on a thread
// of its own and must end there, which takes the application's event loops: shared services made on first
// use would end only after main() returns, too late for that. Made after the application object and
// before anything that reads the stores, these serve as the shared services and end before it.
class LocalStores {
public:
    LocalStores();
    ~LocalStores();
    LocalStores(const LocalStores&) = delete;
    LocalStores& operator=(const LocalStores&) = delete;

private:
    LocalEventKitService m_calendars;
    LocalRemindersService m_reminders;
};
