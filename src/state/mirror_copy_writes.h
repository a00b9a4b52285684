#pragma once

#include "models/calendar_info.h"
#include "models/event_draft.h"
#include "services/google_calendar_api.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

class MirrorCopyFailures;

// The writes of one member of a mirror group. A write whose answer never came may have been carried
// out, so the copy is then looked up before anything is told: as the write left it, it was made;
// otherwise it failed; a look-up that fails too leaves it unknown. Failures are named in `failures`.
// Each returns whether the copy was written.

// Creates `copy` in `calendar`, under an identifier chosen here (the draft's own when it has one).
QCoro::Task<bool> addMirrorCopy(GoogleCalendarAPI& api, CalendarInfo calendar, EventDraft copy,
                                MirrorCopyFailures& failures);
// Changes the copy `eventId` in `calendar` with the fields of `body`.
QCoro::Task<bool> changeMirrorCopy(GoogleCalendarAPI& api, CalendarInfo calendar, QString eventId,
                                   QJsonObject body, MirrorCopyFailures& failures);
