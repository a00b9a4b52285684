#pragma once

#include "logic/time_grid_geometry.h"
#include "models/calendar_event.h"
#include "views/style/named_colors.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

// The fixed strip above the hour grid, one column per shown day lined up with the canvas columns: a
// band with the weekday, the day number (circled for today) and the day's weather, and below it up to
// four rows of all-day events. A day with more shows three chips and how many more there are; a click on
// that line opens the day. A double click on a chip opens its event; chips have hover cards and context
// menus.
class TimeGridHeaderView final : public QWidget {
    Q_OBJECT

public:
    // One day's forecast, rounded to whole units.
    struct Weather {
        QString symbol;  // a symbol name (symbolIcon)
        int tempMax = 0;
        int tempMin = 0;
        int humidity = 0;  // percent
        int wind = 0;      // metres per second

        bool operator==(const Weather&) const = default;
    };

    struct Column {
        QDateTime day;
        QString weekday;  // the short weekday name
        NamedColor weekdayColor = NamedColor::secondaryLabel;
        QString dayNumber;
        bool isToday = false;
        bool isSelected = false;
        std::optional<Weather> weather;
        QList<CalendarEvent> allDay;  // in display order; as many as the rows hold are shown
    };

    struct Callbacks {
        std::function<void(const CalendarEvent&)> openEvent;
        std::function<void(const CalendarEvent&, const QPoint& globalPosition)> contextMenu;
        std::function<void(const std::optional<CalendarEvent>&, const QPoint& globalPosition)> hover;
        // The line of the events left out of a day was clicked.
        std::function<void(const QDateTime& day)> openDay;
    };

    struct Values {
        QList<Column> columns;
        double gutterWidth = TimeGridGeometry::kGutterWidth;
        double fontScale = 1;
        std::optional<QColor> accentColor;       // absent: the palette's accent
        std::optional<QColor> windowBackground;  // absent: the desktop's window background
        double fillStrength = 1;
        double itemOpacity = 1;
        bool showsSelection = true;
        Callbacks callbacks;
    };

    explicit TimeGridHeaderView(QWidget* parent = nullptr);

    void setValues(Values values);
    [[nodiscard]] const Values& values() const { return m_values; }

    // The day band's height for a text scale, with or without a weather row.
    [[nodiscard]] static double dayBandHeight(bool hasWeather, double fontScale);
    // The height the strip needs for its columns: band, separator and all-day area.
    [[nodiscard]] static double heightFor(const QList<Column>& columns, double fontScale);
    [[nodiscard]] double currentBandHeight() const;
    [[nodiscard]] double allDayAreaHeight() const;
    [[nodiscard]] QRectF chipRect(int column, int row) const;
    // The all-day event whose chip is under the point; the day band and hidden events never hit.
    [[nodiscard]] std::optional<CalendarEvent> eventAt(const QPointF& point) const;
    // The day whose line of events left out is under the point.
    [[nodiscard]] std::optional<QDateTime> moreLineDayAt(const QPointF& point) const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // `x`: where the column starts in the left-to-right layout, which `mirror` shows.
    void drawDayHeader(QPainter& painter, const Column& column, double x, double width, double band,
                       const LayoutMirror& mirror) const;
    void drawWeather(QPainter& painter, const Weather& weather, double x, double centerY, double available,
                     const LayoutMirror& mirror) const;
    void drawAllDayChip(QPainter& painter, const QRectF& rect, const CalendarEvent& event) const;
    void drawMoreLine(QPainter& painter, const QRectF& rect, int more) const;
    void hover(const std::optional<CalendarEvent>& event, const QPoint& globalPosition) const;
    [[nodiscard]] TimeGridGeometry::Columns columnGeometry() const;
    [[nodiscard]] QColor accentColor() const;

    Values m_values;
};
