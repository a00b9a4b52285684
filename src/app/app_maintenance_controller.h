#pragma once

#include "app/debug_snapshot_tool.h"
#include "app/single_instance_relauncher.h"
#include "app/update_alert_boxes.h"
#include "services/update_checker.h"
#include "services/update_installer.h"
#include "state/maintenance_controller.h"

#include <QString>

class SingleInstance;
class QWidget;

// The update check and the debug snapshot tool of the running application.
class AppMaintenanceController final : public MaintenanceController {
public:
    explicit AppMaintenanceController(UpdateInstaller::Config config = UpdateInstaller::builtInConfig());

    void checkForUpdates(bool silently) override;
    void startDebugSnapshotPolling(AppState& state) override;

    // The window the update alerts open over.
    void setAlertParent(QWidget* window);
    // The socket that an installed update takes over from this instance.
    void setSingleInstance(SingleInstance* instance, const QString& socketPath);
    // The application's way out, which an installed update passes before the new copy starts.
    void setWayOut(std::function<QCoro::Task<UpdateRelauncher::Writes>()> letWritesEnd,
                   std::function<void()> quit);
    [[nodiscard]] UpdateRelauncher& relauncher() { return m_relauncher; }

    [[nodiscard]] UpdateChecker& updateChecker() { return m_checker; }
    [[nodiscard]] DebugSnapshotTool& snapshotTool() { return m_snapshots; }

private:
    UpdateAlertBoxes m_alerts;
    SingleInstanceRelauncher m_relauncher;
    UpdateInstaller m_installer;
    UpdateChecker m_checker;
    DebugSnapshotTool m_snapshots;
};
