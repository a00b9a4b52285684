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
        writeFailed,
        notUtf8  // a file written in another encoding, which a change would rewrite from a guess
    };

    explicit CalendarStoreError(Kind kind);
    // The refusal to change the file `fileName` (as the sync log names it), which is not UTF-8.
    [[nodiscard]] static CalendarStoreError notUtf8File(const QString& fileName);

    [[nodiscard]] Kind kind() const { return m_kind; }

private:
    CalendarStoreError(Kind kind, const QString& fileName);

    Kind m_kind;
};
