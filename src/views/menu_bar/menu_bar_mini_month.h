#pragma once

#include "views/next_turn_reload.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>

class AppState;
class QLabel;
class QToolButton;

// The month of the tray window: a title with previous, "Today" and next buttons, the weekday names and
// six weeks of days, with a dot under each day that has loaded events and today on an accent circle.
// Its month is its own (kept while the window lives); a click on a day opens that day in the main window.
class MenuBarMiniMonth final : public QWidget {
    Q_OBJECT

public:
    // `dayOpened` runs after a clicked day was opened in the state.
    MenuBarMiniMonth(AppState& state, std::function<void()> dayOpened, QWidget* parent = nullptr);

    [[nodiscard]] const QDateTime& monthAnchor() const { return m_monthAnchor; }
    // The 42 days shown, from the week that holds the 1st of the anchor's month.
    [[nodiscard]] const QList<QDateTime>& days() const { return m_days; }
    void shiftMonth(int months);
    void showCurrentMonth();
    void openDay(const QDateTime& day);
    void reload();

    // The rectangle of the grid cell at `index` (0 to 41), in this widget's coordinates.
    [[nodiscard]] QRect cellRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] QRectF weekdayRow() const;
    [[nodiscard]] QRectF gridArea() const;

    AppState& m_state;
    std::function<void()> m_dayOpened;
    QDateTime m_monthAnchor;
    QList<QDateTime> m_days;
    QList<bool> m_hasEvents;
    QLabel* m_title;
    QToolButton* m_previous;
    QToolButton* m_today;
    QToolButton* m_next;
    NextTurnReload m_reloads;
};
