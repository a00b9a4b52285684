/*
 * Turns the application state into one bundle of values for the grid pane and turns the pane's
 * gestures back into calls on that state. State signals, a new day list and the minute timer ask
 * m_reloads for a reload, which ends in reload() building the bundle from scratch. The callbacks
 * in the bundle capture this view, so the pane must not call them after the view is gone. Showing
 * the view starts the minute timer, and hiding it stops the timer and puts the hover card away.
 */
#include "views/time_grid/time_grid_view.h"

#include "foundation/app_time_zone.h"
#include "foundation/clock.h"
#include "logic/time_grid_geometry.h"
#include "logic/weather_symbols.h"
#include "state/app_state.h"
#include "views/event_menu.h"
#include "views/hover/event_hover_preview.h"
#include "views/hover/make_hover_info.h"
#include "views/style/state_view_style.h"

#include <QMenu>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr qint64 kGridMinuteMs = 60 * 1000;

}  // namespace

TimeGridView::TimeGridView(AppState& state, QList<QDateTime> days, OpenEvent onOpenEvent, CreateOn onCreateOn,
                           QWidget* parent)
    : TimeGridView(state, std::move(days), std::move(onOpenEvent), std::move(onCreateOn),
                   EventHoverPreview::shared(), parent) {}

// m_days is declared before m_pane, so it is already filled when the initial scroll hour is
// computed from it. Reordering the members would make that computation read an unconstructed list.
TimeGridView::TimeGridView(AppState& state, QList<QDateTime> days, OpenEvent onOpenEvent, CreateOn onCreateOn,
                           EventHoverPreview& hoverPreview, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_hoverPreview(hoverPreview),
      m_days(std::move(days)),
      m_onOpenEvent(std::move(onOpenEvent)),
      m_onCreateOn(std::move(onCreateOn)),
      m_pane(new TimeGridPane(
          TimeGridGeometry::initialScrollHour(m_days, Clock::shared().now(), appTimeZone()))),
      m_reloads(*this, [this] { reload(); }) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pane);

    m_reloads.follow(m_state,
                     {&AppState::eventsChanged, &AppState::navigationChanged, &AppState::appearanceChanged,
                      &AppState::settingsChanged, &AppState::feedsChanged, &AppState::calendarsChanged});
    // The timer fires once and is armed again from the clock each time, so late ticks do not add
    // up to a drift away from the minute boundary.
    m_minuteTick.setSingleShot(true);
    connect(&m_minuteTick, &QTimer::timeout, this, [this] {
        m_reloads.schedule();
        scheduleMinuteTick();
    });
    // The pane gets its first values here, before the view is ever shown.
    reload();
}

void TimeGridView::setDays(QList<QDateTime> days) {
    if (days == m_days) {
        return;
    }
    m_days = std::move(days);
    m_reloads.schedule();
}

// Keeps the order in which the state returns the events. A day without events still gets a bundle,
// so the result has one entry per given day, in the same order.
QList<TimeGridDay> TimeGridView::dayBundles(const AppState& state, const QList<QDateTime>& days) {
    QList<TimeGridDay> bundles;
    bundles.reserve(days.size());
    for (const QDateTime& day : days) {
        TimeGridDay bundle{day, {}, {}};
        for (const CalendarEvent& event : state.eventsOnDay(day)) {
            (event.isAllDay ? bundle.allDay : bundle.timed).append(event);
        }
        bundles.append(std::move(bundle));
    }
    return bundles;
}

TimeGridPane::Values TimeGridView::paneValues() const {
    TimeGridPane::Values values;
    values.days = dayBundles(m_state, m_days);
    values.hourHeightSetting = m_state.hourHeight.value();
    values.style = viewStyleOf(m_state);
    values.selectedDate = m_state.selectedDate.value();
    // With weather switched off the forecast function stays empty. Otherwise it looks the day up
    // when the pane calls it, and a day without weather gives no forecast.
    if (m_state.showWeather.value()) {
        const AppState* state = &m_state;
        values.forecast = [state](const QDateTime& day) -> std::optional<DayForecast> {
            const std::optional<DailyWeather> weather = state->dailyWeather(day);
            if (!weather) {
                return std::nullopt;
            }
            return DayForecast{weather->code,    weather->tempMax,
                               weather->tempMin, double(weather->humidityMean),
                               weather->windMax, weatherSymbolName(weather->code)};
        };
    }
    values.callbacks = callbacks();
    values.openDay = [this](const QDateTime& day) {
        m_hoverPreview.hide();
        m_state.openDay(day);
    };
    return values;
}

TimeGridPane::Callbacks TimeGridView::callbacks() const {
    TimeGridPane::Callbacks callbacks;
    callbacks.openEvent = [this](const CalendarEvent& event) {
        m_hoverPreview.hide();
        if (m_onOpenEvent) {
            m_onOpenEvent(event);
        }
    };
    callbacks.createOn = [this](const QDateTime& date) {
        // Calling an empty std::function throws, so a host that passed no handler is checked for
        // first.
        if (m_onCreateOn) {
            m_onCreateOn(date);
        }
    };
    // The gestures show their new times at once and write in the background; failures reach the alert.
    callbacks.moveEvent = [this](const CalendarEvent& event, int minutes, int days) {
        m_state.moveEventBy(event, minutes, days);
    };
    callbacks.resizeEnd = [this](const CalendarEvent& event, int minutes) {
        m_state.resizeEventEnd(event, minutes);
    };
    callbacks.resizeStart = [this](const CalendarEvent& event, int minutes) {
        m_state.resizeEventStart(event, minutes);
    };
    callbacks.canChange = [this](const CalendarEvent& event) { return m_state.canChange(event); };
    callbacks.contextMenu = [this](const CalendarEvent& event, const QPoint& globalPosition) {
        m_hoverPreview.hide();
        QMenu* menu = eventMenu(event, m_state, m_onOpenEvent, EventMenuStyle::timeGrid, m_pane);
        // popup() returns at once, so the menu must outlive this call; it deletes itself when it
        // closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(globalPosition);
    };
    callbacks.hover = [this](const std::optional<CalendarEvent>& event, const QPoint&) { hover(event); };
    return callbacks;
}

void TimeGridView::hover(const std::optional<CalendarEvent>& event) const {
    if (!event) {
        m_hoverPreview.hide();
        return;
    }
    const AppState* state = &m_state;
    // The event is copied into the function because the card is built later, when the caller's
    // reference may no longer be valid.
    m_hoverPreview.show(*event, [state, shown = *event] {
        return makeHoverInfo(shown, *state, state->fontScale.value());  // the scale when the card shows
    });
}

void TimeGridView::reload() {
    m_reloads.reloaded();
    m_pane->apply(paneValues());
}

void TimeGridView::scheduleMinuteTick() {
    const qint64 now = Clock::shared().now().toMSecsSinceEpoch();
    // Waits for the rest of the current minute plus 5 ms, so the tick lands just after the
    // boundary. At 42,300 ms into a minute that is 17,700 + 5 = 17,705 ms; exactly on the boundary
    // it is 60,005 ms.
    m_minuteTick.start(int(kGridMinuteMs - now % kGridMinuteMs) + 5);
}

void TimeGridView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a restored window, and are not a
    // switch to this view.
    if (event->spontaneous()) {
        return;
    }
    m_reloads.shown();
    scheduleMinuteTick();
    int shown = 0;
    // Counts entries per day, so an event listed under two of the shown days counts twice.
    for (const TimeGridDay& day : dayBundles(m_state, m_days)) {
        shown += int(day.allDay.size() + day.timed.size());
    }
    m_state.finishViewSwitch(m_days.size() < 2 ? QStringLiteral("日") : QStringLiteral("週"), shown);
}

void TimeGridView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) {
        return;
    }
    // Without this the hidden view would keep waking every minute; showEvent() arms the timer
    // again.
    m_minuteTick.stop();
    m_reloads.hidden();
    m_hoverPreview.hide();
}
