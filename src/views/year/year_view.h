#pragma once

#include "logic/month_grid.h"
#include "logic/view_style.h"
#include "views/next_turn_reload.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class MiniMonth;

// The year mode of the main window: the twelve months of the anchor's year in four rows of three small
// month calendars. Days with events carry a dot, today is circled and the day under the pointer is
// highlighted; a click on a day opens it, a click on a month's name opens that month. The whole year
// fits the view without scrolling and shrinks with a short window. It takes the state's changes on the
// next turn of the event loop.
class YearView final : public QWidget {
    Q_OBJECT

public:
    using SelectDate = std::function<void(const QDateTime&)>;

    YearView(AppState& state, SelectDate onSelectDay, SelectDate onSelectMonth, QWidget* parent = nullptr);

    [[nodiscard]] const QList<MiniMonth*>& months() const { return m_months; }
    // Hands the months the state as it is now.
    void reload();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    AppState& m_state;
    QList<MiniMonth*> m_months;
    NextTurnReload m_reloads;
};

// One month of the year: its name, the weekday names and six weeks of day numbers drawn on one surface,
// the pointer mapped to a day by arithmetic; right to left the first weekday is at the right. The day grid is
// at most 6 × 21 points (times the text scale) high and shrinks when the month gets less room.
class MiniMonth final : public QWidget {
    Q_OBJECT

public:
    struct Values {
        QDateTime month;  // 00:00 of the 1st
        QString title;    // the month's name
        QStringList weekdayNames;
        QList<QDateTime> days;  // the 42 days of the grid
        QList<int> dayNumbers;
        QList<int> weekdays;  // Qt::Monday 1 ... Qt::Sunday 7
        QList<bool> marked;   // per day: a day of this month with events
        QList<bool> inMonth;
        std::optional<int> today;  // the grid index of today
        bool isCurrentMonth = false;
        bool weekStartsMonday = false;
        ViewStyle style;
    };

    MiniMonth(YearView::SelectDate onSelectDay, YearView::SelectDate onSelectMonth,
              QWidget* parent = nullptr);

    void setValues(Values values);
    [[nodiscard]] const Values& values() const { return m_values; }
    [[nodiscard]] std::optional<int> hoveredIndex() const { return m_hovered; }

    // Where the parts lie in the widget.
    [[nodiscard]] QRectF cardRect() const;
    [[nodiscard]] QRectF titleRect() const;
    [[nodiscard]] QRectF gridRect() const;
    // The centre of a day's number and the place of its dot.
    [[nodiscard]] QPointF dayCenter(int index) const;
    [[nodiscard]] QPointF dotCenter(int index) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] CellGrid cellGrid() const;
    [[nodiscard]] double fixedHeight() const;
    [[nodiscard]] double idealGridHeight() const;
    void setHovered(std::optional<int> index);
    void paintGrid(QPainter& painter) const;

    YearView::SelectDate m_onSelectDay;
    YearView::SelectDate m_onSelectMonth;
    Values m_values;
    double m_titleHeight = 0;  // line heights of the fonts at the text scale
    double m_weekdayHeight = 0;
    std::optional<int> m_hovered;
};
