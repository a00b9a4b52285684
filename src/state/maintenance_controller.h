#pragma once

#include "foundation/replaceable_shared.h"

class AppState;

// The update check and the debug snapshot tool, as the application entry and the start-up reach them.
class MaintenanceController {
public:
    virtual ~MaintenanceController() = default;
    // An interactive check (silently false) also tells the user that nothing is new or that the check
    // failed; a check already running makes this do nothing.
    virtual void checkForUpdates(bool silently) = 0;
    // Starts polling for snapshot requests when the "debugSnapshot" setting is on; once per process.
    virtual void startDebugSnapshotPolling(AppState& state) = 0;

    static MaintenanceController& shared();
    static void setShared(MaintenanceController* controller);
};

// Until the update check and the snapshot tool are built: nothing is checked or polled.
class IdleMaintenanceController final : public MaintenanceController {
public:
    void checkForUpdates(bool) override {}
    void startDebugSnapshotPolling(AppState&) override {}
};

inline MaintenanceController& MaintenanceController::shared() {
    return ReplaceableShared<MaintenanceController, IdleMaintenanceController>::get();
}

inline void MaintenanceController::setShared(MaintenanceController* controller) {
    ReplaceableShared<MaintenanceController, IdleMaintenanceController>::set(controller);
}
