#pragma once

#include "state/carried_occurrences.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <functional>

class AppState;

// The changes of Google series left half made (CarriedOccurrences), finished before this device changes
// such a series again, as the next sync finishes them (AppState::finishCarriedChanges).
namespace CarriedChanges {

struct Unfinished {
    QList<CarriedOccurrence> waiting;  // still waiting for a later sync, held for the change
    QString message;                   // what could not be finished, for the user; empty when nothing
    // Why an occurrence still waits for its place in the series as the earlier change wrote it, when one
    // does: another change of the series now would leave it without one.
    std::exception_ptr waitingForPlace;
};

// Finishes those of the series `seriesId` (those whose occurrences it holds, and those whose old records
// are its own); Google's answers to try later leave them for the change, held.
QCoro::Task<Unfinished> finishOfSeries(AppState& state, QString account, QString calendarId,
                                       QString seriesId);

// The end of the change: the entries it did not take over are released, and what could not be finished is
// told before what the change itself tells.
void endChange(AppState& state, const Unfinished& earlier);

// The set-up and wrap-up of every change of the Google series of `occurrence`: what earlier changes of it
// left for the next sync is finished first, and `change` is run with those still waiting (held for it to
// take over); while an occurrence still waits for its place nothing is run and the user is told why. False
// when the change did not run, or the state went meanwhile.
QCoro::Task<bool> afterEarlierChanges(AppState& state, const CalendarEvent& occurrence,
                                      std::function<QCoro::Task<>(QList<CarriedOccurrence> waiting)> change);

}  // namespace CarriedChanges
