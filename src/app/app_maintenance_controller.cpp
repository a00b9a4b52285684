/*
 * Builds the update and snapshot parts as members and hands each request straight to the one that
 * does the work, with no state of its own besides them.
 */
#include "app/app_maintenance_controller.h"

#include "app/view_benchmarks.h"

// The initialisers hand members to one another, so the header's declaration order matters: the
// relauncher stands before the installer, and the alerts and installer before the checker.
AppMaintenanceController::AppMaintenanceController(UpdateInstaller::Config config)
    : m_installer(std::move(config), m_relauncher),
      m_checker(m_alerts, m_installer),
      m_snapshots(
          DebugSnapshotBenchmarks{[](AppState& state) { ViewBenchmarks::runOffscreenBenchmark(state); },
                                  [](AppState& state) { ViewBenchmarks::runLiveBenchmark(state); }}) {}

void AppMaintenanceController::checkForUpdates(bool silently) {
    m_checker.checkForUpdates(silently);
}

void AppMaintenanceController::startDebugSnapshotPolling(AppState& state) {
    m_snapshots.start(state);
}

void AppMaintenanceController::setAlertParent(QWidget* window) {
    m_alerts.setParent(window);
}

void AppMaintenanceController::setWayOut(std::function<QCoro::Task<UpdateRelauncher::Writes>()> letWritesEnd,
                                         std::function<void()> quit) {
    m_relauncher.setWayOut(std::move(letWritesEnd), std::move(quit));
}

void AppMaintenanceController::setSingleInstance(SingleInstance* instance, const QString& socketPath) {
    m_relauncher.setInstance(instance, socketPath);
}
