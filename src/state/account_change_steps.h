#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

class AppState;

// Steps shared by the operations that change accounts or calendars. Each stops as soon as the state
// object is gone, since those operations can outlive it while they wait.

// Runs the browser sign-in; on failure the error's description goes to `errorMessage`. Nothing when it
// failed or the state went away.
QCoro::Task<std::optional<QString>> signInReportingFailure(QPointer<AppState> state,
                                                           std::optional<QString> loginHint);

// Reloads, in turn, the accounts (when asked), the calendar list and the events. False when the state
// went away meanwhile.
QCoro::Task<bool> reloadCalendarsAndEvents(QPointer<AppState> state, bool withAccounts, bool forceRefresh);
