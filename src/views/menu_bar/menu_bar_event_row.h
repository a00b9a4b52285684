#pragma once

#include "logic/color_scheme.h"
#include "models/calendar_event.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QWidget>

// One row of the tray window's next events: a colour bar, the title on one line, and under it the time
// and the countdown. Drawn, not built from labels, so that a title is always shown as the text it is.
class MenuBarEventRow final : public QWidget {
    Q_OBJECT

public:
    // 44 high, or more when the two lines of the chosen font family need more.
    [[nodiscard]] static int rowHeight();

    explicit MenuBarEventRow(QWidget* parent = nullptr);

    // The event and the moment its countdown counts from.
    void setEvent(const CalendarEvent& event, const QDateTime& now);
    [[nodiscard]] const CalendarEvent& event() const { return m_event; }
    [[nodiscard]] const QString& timeText() const { return m_timeText; }
    [[nodiscard]] const QString& countdownText() const { return m_countdownText; }

    // The calendar colour made readable on the row's grey (0.95 light, 0.16 dark): the bar to a contrast
    // of 3, the countdown to 4.5. A missing or malformed colour is the default blue.
    [[nodiscard]] static QColor barColor(const CalendarEvent& event, ColorScheme scheme);
    [[nodiscard]] static QColor countdownColor(const CalendarEvent& event, ColorScheme scheme);
    [[nodiscard]] static QColor referenceBackground(ColorScheme scheme);

protected:
    using QWidget::event;  // Qt's handler, which the accessor event() would otherwise hide
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    CalendarEvent m_event;
    QString m_timeText;
    QString m_countdownText;
};
