#pragma once

#include "models/calendar_view_mode.h"

#include <QDateTime>
#include <QString>

// The name of the period a view mode shows around `anchor`, in the interface language and the
// application time zone: "January 2026", the week's span, "Wed, Jan 7", "2026" or "Agenda".
[[nodiscard]] QString periodTitleText(CalendarViewMode mode, const QDateTime& anchor, bool weekStartsMonday);
