#pragma once

#include "logic/view_style.h"
#include "models/calendar_event.h"
#include "views/time_grid/time_grid_canvas_view.h"
#include "views/time_grid/time_grid_header_view.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class TimeGridScrollView;

// One day's forecast as the weather feed gives it.
struct DayForecast {
    int code = 0;  // WMO weather code
    double tempMax = 0;
    double tempMin = 0;
    double humidity = 0;  // percent
    double windMax = 0;   // metres per second
    QString symbolName;

    bool operator==(const DayForecast&) const = default;
};

// One shown day with its events, already split by the host: an event crossing midnight is listed on
// every day it touches and is cut to each day by the grid.
struct TimeGridDay {
    QDateTime day;  // the first instant of the day in the application time zone
    QList<CalendarEvent> timed;
    QList<CalendarEvent> allDay;  // in display order
};

// The time grid of the week and day views: the day header strip, a divider and the scrolling hour
// canvas, with their columns lined up. The host hands it the days, the settings and the callbacks
// again whenever they change; "now" comes from the shared clock and dates are worked in the
// application time zone.
class TimeGridPane final : public QWidget {
    Q_OBJECT

public:
    using Callbacks = TimeGridCanvasView::Callbacks;
    using ForecastSource = std::function<std::optional<DayForecast>(const QDateTime& day)>;

    struct Values {
        QList<TimeGridDay> days;
        double hourHeightSetting = 96;  // the stored setting, before limiting and scaling
        ViewStyle style;                // theme, text scale, item opacity, fill strength
        std::optional<QDateTime> selectedDate;
        ForecastSource forecast;  // empty when the weather is not shown
        Callbacks callbacks;      // the header uses open, context menu and hover
        // The header's line of all-day events left out of a day was clicked.
        std::function<void(const QDateTime& day)> openDay;
    };

    // `scrollToHour`: the hour the canvas first scrolls to (TimeGridGeometry::initialScrollHour).
    explicit TimeGridPane(int scrollToHour, QWidget* parent = nullptr);

    void apply(const Values& values);

    [[nodiscard]] TimeGridHeaderView* header() const { return m_header; }
    [[nodiscard]] TimeGridScrollView* scrollView() const { return m_scroll; }
    [[nodiscard]] TimeGridCanvasView* canvas() const;

    // The forecast rounded for the header (halves away from zero); none when a value is not a number
    // or does not fit.
    [[nodiscard]] static std::optional<TimeGridHeaderView::Weather> headerWeather(
        const DayForecast& forecast);
    [[nodiscard]] static QList<TimeGridHeaderView::Column> headerColumns(const Values& values,
                                                                         const QDateTime& now);
    [[nodiscard]] static QList<TimeGridCanvasView::DayColumn> canvasColumns(const QList<TimeGridDay>& days,
                                                                            double hourHeight,
                                                                            const QDateTime& now);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void alignHeaderWithCanvas();

    TimeGridHeaderView* m_header;
    TimeGridScrollView* m_scroll;
    QBoxLayout* m_headerRow;
};
