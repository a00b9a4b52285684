#pragma once

#include "views/next_turn_reload.h"

#include <QWidget>

class AppState;
class QLabel;

// The top of the tray window: a greeting for the hour with the weather beside it, and a line that sums
// up the day (events, tasks due or overdue, the first timed event).
class MenuBarSummary final : public QWidget {
    Q_OBJECT

public:
    explicit MenuBarSummary(AppState& state, QWidget* parent = nullptr);

    // Reads the state and the clock again.
    void reload();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showWeather(const QDateTime& now);

    AppState& m_state;
    QLabel* m_sun;
    QLabel* m_greeting;
    QLabel* m_weatherSymbol;
    QLabel* m_temperature;
    QLabel* m_highLow;
    QLabel* m_dayLine;
    NextTurnReload m_reloads;
};
