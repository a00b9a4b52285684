#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

// A date that a control shows and edits: the editor's start or end.
struct DateBinding {
    std::function<QDateTime()> get;
    std::function<void(const QDateTime&)> set;
};

// The time menu of the popover: the bound time, and a menu of the 96 quarter hours that sets the chosen
// hour and minute on the bound day.
class TimeDropdown final : public QToolButton {
    Q_OBJECT

public:
    explicit TimeDropdown(DateBinding binding, QWidget* parent = nullptr);

    void refresh();  // the label follows the bound date
    // Sets the chosen time of day on the bound day.
    void setTime(int hour, int minute);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DateBinding m_binding;
};

// The painted six-week grid of the popover: a click chooses a day, the pointer marks the day under it.
class PopoverMonthGrid final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCellWidth = 38;
    static constexpr int kCellHeight = 34;
    static constexpr int kSpacing = 2;

    explicit PopoverMonthGrid(QWidget* parent = nullptr);

    // What the grid shows: the month's 42 days, the bound date, the hovered day and the accent.
    void show(const QList<QDateTime>& days, const QDateTime& bound, const QDateTime& visibleMonth,
              const std::optional<QDateTime>& hoverDay, const QColor& accent);
    // The cell's rectangle, for tests that click a day.
    [[nodiscard]] QRect cellRect(int index) const;
    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    void dayChosen(const QDateTime& day);
    // The pointer entered (true) or left (false) a cell; `wasHovered` whether its day was the hovered one.
    void hoverChanged(bool hovering, const QDateTime& day, bool wasHovered);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    [[nodiscard]] int cellAt(const QPoint& point) const;
    void moveHoverTo(int cell);

    QList<QDateTime> m_days;
    QDateTime m_bound;
    QDateTime m_visibleMonth;
    std::optional<QDateTime> m_hoverDay;
    QColor m_accent;
    int m_pointerCell = -1;
};

// The popover of a date field: the month with arrows and "Today", the weekday names, the grid of six
// weeks, and for a timed event a row with the time menu and a one-minute stepper. Every choice goes to
// the binding at once; the shown month moves only with the arrows and "Today".
class CalendarPopover final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 320;

    CalendarPopover(DateBinding binding, bool isAllDay, bool weekStartsMonday, QColor accent,
                    QWidget* parent = nullptr);

    [[nodiscard]] const QDateTime& visibleMonth() const { return m_visibleMonth; }
    [[nodiscard]] const std::optional<QDateTime>& hoverDay() const { return m_hoverDay; }
    [[nodiscard]] QList<QDateTime> gridDays() const;

    void selectDay(const QDateTime& day);
    void shiftMonth(int months);
    void showToday();
    void updateHover(bool hovering, const QDateTime& day, bool wasHovered);
    // The bound date changed elsewhere (the stepper, the time menu, the editor).
    void refresh();

    [[nodiscard]] PopoverMonthGrid* grid() const { return m_grid; }
    [[nodiscard]] TimeDropdown* timeDropdown() const { return m_time; }
    [[nodiscard]] QToolButton* stepUpButton() const { return m_stepUp; }
    [[nodiscard]] QToolButton* stepDownButton() const { return m_stepDown; }
    [[nodiscard]] QToolButton* todayButton() const { return m_today; }
    [[nodiscard]] QLabel* titleLabel() const { return m_title; }

Q_SIGNALS:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void write(const QDateTime& date);
    void pointArrows();

    DateBinding m_binding;
    bool m_isAllDay;
    bool m_weekStartsMonday;
    QColor m_accent;
    QDateTime m_visibleMonth;
    std::optional<QDateTime> m_hoverDay;
    QLabel* m_title;
    QToolButton* m_previous;
    QToolButton* m_today;
    QToolButton* m_next;
    PopoverMonthGrid* m_grid;
    TimeDropdown* m_time = nullptr;
    QToolButton* m_stepUp = nullptr;
    QToolButton* m_stepDown = nullptr;
};

// A date of the editor as a compact button: the date (and time of a timed event); a press opens the
// month popover below it, outlined in the accent while it is open.
class EventDateField final : public QAbstractButton {
    Q_OBJECT

public:
    EventDateField(DateBinding binding, bool isAllDay, bool weekStartsMonday, QColor accent, bool autoOpen,
                   QWidget* parent = nullptr);

    void setAllDay(bool isAllDay);
    void setAccent(const QColor& accent);
    // The bound date changed: the label (and an open popover) follow.
    void refresh();

    [[nodiscard]] QString labelText() const;
    [[nodiscard]] bool isShowing() const { return m_popover != nullptr; }
    [[nodiscard]] CalendarPopover* popover() const { return m_popover; }
    [[nodiscard]] const QColor& accent() const { return m_accent; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void togglePopover();
    void openPopover();

    DateBinding m_binding;
    bool m_isAllDay;
    bool m_weekStartsMonday;
    QColor m_accent;
    bool m_autoOpen;
    QPointer<CalendarPopover> m_popover;
};
