#pragma once

#include "foundation/app_error.h"

// A write to the local calendar store that could not be done. The description names what was missing
// or failed, in Japanese and English.
class CalendarStoreError : public AppError {
public:
    enum class Kind {
        calendarNotFound,
        eventNotFound,
        reminderNotFound,
        listNotFound,
        sourceNotFound,
        invalidRecurrence,
        writeFailed
    };

    explicit CalendarStoreError(Kind kind);

    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
