#pragma once

#include "models/calendar_info.h"

#include <QAbstractButton>

#include <functional>

// One calendar in a sidebar group: a swatch in its colour (filled while the calendar is shown), its
// name and, for a calendar the user does not own, a mark saying it is shared or subscribed. A click
// anywhere in the row, also right of the name, runs the owner's action once; the row changes only when
// the owner hands it the republished calendar.
class CalendarToggleRow final : public QAbstractButton {
    Q_OBJECT

public:
    CalendarToggleRow(CalendarInfo calendar, std::function<void()> onToggle, QWidget* parent = nullptr);

    [[nodiscard]] const CalendarInfo& calendar() const { return m_calendar; }
    void setCalendar(const CalendarInfo& calendar);

    // The kind's help text, empty for an own calendar; and its symbol, empty likewise.
    [[nodiscard]] static QString kindText(const CalendarInfo& calendar);
    [[nodiscard]] static QString kindSymbol(const CalendarInfo& calendar);
    // The swatch's colour: the calendar's, or "#4285F4" without one.
    [[nodiscard]] static QColor calendarColor(const CalendarInfo& calendar);

    // Where the swatch lies in the row.
    [[nodiscard]] QRectF swatchRect() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyCalendar();

    CalendarInfo m_calendar;
};
