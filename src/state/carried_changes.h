#pragma once

#include "state/carried_occurrences.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <exception>

class AppState;

// The changes of Google series left half made (CarriedOccurrences), finished before this device changes
// such a series again, as the next sync finishes them (AppState::finishCarriedChanges).
namespace CarriedChanges {

struct Unfinished {
    QList<CarriedOccurrence> left;  // held for the change, which releases them
    QString message;                // what could not be finished, for the user; empty when nothing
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

}  // namespace CarriedChanges
