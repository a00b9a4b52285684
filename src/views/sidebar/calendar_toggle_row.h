#pragma once

#include "models/calendar_info.h"

#include <QAbstractButton>

#include <functional>

class QPainter;

// The swatch and the name of a sidebar row that shows a calendar or a subscription: a 13 by 13 rounded
// square in `color` (filled while `shown`, outlined always), then the name on one line, cut at the end
// to leave `reserveRight` free, in the label colour while shown, muted otherwise. Returns the name's
// rectangle.
QRectF paintSwatchRow(QPainter& painter, const QWidget& row, const QColor& color, bool shown,
                      const QString& name, double reserveRight = 0);
// The size hint such a row asks for.
[[nodiscard]] QSize swatchRowSizeHint();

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

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyCalendar();

    CalendarInfo m_calendar;
};
