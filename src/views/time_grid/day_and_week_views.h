#pragma once

#include "views/time_grid/time_grid_view.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

class AppState;

// The week and day modes of the main window: which days the time grid shows, from the state's anchor
// date (and, for the week, its first weekday). They follow the anchor as it moves.
class PeriodGridView : public QWidget {
    Q_OBJECT

public:
    [[nodiscard]] TimeGridView* grid() const { return m_grid; }

protected:
    using DaysOf = std::function<QList<QDateTime>(const AppState&)>;
    PeriodGridView(AppState& state, DaysOf daysOf, TimeGridView::OpenEvent onOpenEvent,
                   TimeGridView::CreateOn onCreateOn, QWidget* parent);

private:
    AppState& m_state;
    DaysOf m_daysOf;
    TimeGridView* m_grid;
};

class WeekView final : public PeriodGridView {
    Q_OBJECT

public:
    WeekView(AppState& state, TimeGridView::OpenEvent onOpenEvent, TimeGridView::CreateOn onCreateOn,
             QWidget* parent = nullptr);

    // Seven day starts from the start of the week holding `anchor` (Monday or Sunday first), added as
    // calendar days in the application time zone.
    [[nodiscard]] static QList<QDateTime> days(const QDateTime& anchor, bool weekStartsMonday);
};

class DayView final : public PeriodGridView {
    Q_OBJECT

public:
    DayView(AppState& state, TimeGridView::OpenEvent onOpenEvent, TimeGridView::CreateOn onCreateOn,
            QWidget* parent = nullptr);

    // The start of the day holding `anchor` in the application time zone.
    [[nodiscard]] static QList<QDateTime> days(const QDateTime& anchor);
};
