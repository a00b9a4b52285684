#include "views/time_grid/day_and_week_views.h"

#include "foundation/date_formatting.h"
#include "state/app_state.h"

#include <QVBoxLayout>

PeriodGridView::PeriodGridView(AppState& state, DaysOf daysOf, TimeGridView::OpenEvent onOpenEvent,
                               TimeGridView::CreateOn onCreateOn, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_daysOf(std::move(daysOf)),
      m_grid(new TimeGridView(state, m_daysOf(state), std::move(onOpenEvent), std::move(onCreateOn))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    // Before the grid's own reload on the same signal, so that it draws the new days.
    const auto follow = [this] { m_grid->setDays(m_daysOf(m_state)); };
    connect(&m_state, &AppState::navigationChanged, this, follow);
    connect(&m_state, &AppState::settingsChanged, this, follow);
}

WeekView::WeekView(AppState& state, TimeGridView::OpenEvent onOpenEvent, TimeGridView::CreateOn onCreateOn,
                   QWidget* parent)
    : PeriodGridView(
          state, [](const AppState& s) { return days(s.anchorDate.value(), s.weekStartsMonday.value()); },
          std::move(onOpenEvent), std::move(onCreateOn), parent) {
    setObjectName(QStringLiteral("weekView"));
}

QList<QDateTime> WeekView::days(const QDateTime& anchor, bool weekStartsMonday) {
    const AppCalendar calendar = AppCalendar::current();
    const QDateTime weekStart = calendar.startOfWeek(anchor, weekStartsMonday);
    QList<QDateTime> days;
    for (int i = 0; i < 7; ++i) {
        const QDateTime day = calendar.startOfDay(calendar.dateOf(weekStart).addDays(i));
        if (day.isValid()) {
            days.append(day);
        }
    }
    return days;
}

DayView::DayView(AppState& state, TimeGridView::OpenEvent onOpenEvent, TimeGridView::CreateOn onCreateOn,
                 QWidget* parent)
    : PeriodGridView(
          state, [](const AppState& s) { return days(s.anchorDate.value()); }, std::move(onOpenEvent),
          std::move(onCreateOn), parent) {
    setObjectName(QStringLiteral("dayView"));
}

QList<QDateTime> DayView::days(const QDateTime& anchor) {
    return {AppCalendar::current().startOfDay(anchor)};
}
