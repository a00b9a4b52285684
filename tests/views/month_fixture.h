#pragma once

// The month of March 2024 in Tokyo (Monday-first grid from 26 February), over a state loaded from the
// fake Google server and a real local store; today is Monday 4 March.

#include "views/month/month_view.h"
#include "views/week_fixture.h"

class MonthFixture : public WeekFixture {
protected:
    void showMonth(const QDateTime& anchor = tokyo(2024, 3, 6, 12)) {
        loadState(anchor);
        m_month = std::make_unique<MonthView>(
            *m_state, [this](const QDateTime& day) { m_selected.append(day); },
            [this](const CalendarEvent& event) { m_opened.append(event); },
            [this](const QDateTime& day) { m_created.append(day); });
        m_month->resize(1000, 760);
        m_month->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_month.get()));
    }

    QString addAllDay(const QString& summary, const QDate& first, const QDate& end) {
        return m_google.addEvent(kA, kA,
                                 QJsonObject{{"summary", summary},
                                             {"start", QJsonObject{{"date", first.toString(Qt::ISODate)}}},
                                             {"end", QJsonObject{{"date", end.toString(Qt::ISODate)}}}});
    }

    // The grid index of a day of the shown grid.
    [[nodiscard]] int cellOf(const QDateTime& day) const {
        const QList<MonthView::Cell>& cells = m_month->cells();
        for (int i = 0; i < cells.size(); ++i) {
            if (cells[i].day == day) {
                return i;
            }
        }
        ADD_FAILURE() << "no cell for " << day.toString(Qt::ISODate).toStdString();
        return 0;
    }
    // Titles of a day's chips, in the cell's order.
    [[nodiscard]] QStringList titlesOn(const QDateTime& day) const {
        QStringList titles;
        for (const EventChipInfo& chip : m_month->cells()[cellOf(day)].chips) {
            titles.append(chip.event.summary);
        }
        return titles;
    }
    [[nodiscard]] QPointF chipCentre(const QDateTime& day, const QString& summary) const {
        const int cell = cellOf(day);
        const QList<EventChipInfo>& chips = m_month->cells()[cell].chips;
        for (int i = 0; i < chips.size(); ++i) {
            if (chips[i].event.summary == summary) {
                return m_month->chipRect(cell, i).center();
            }
        }
        ADD_FAILURE() << "no chip " << summary.toStdString();
        return {};
    }
    // A point of the cell's free space, below its chips.
    [[nodiscard]] QPointF freePoint(const QDateTime& day) const {
        return m_month->cellRect(cellOf(day)).bottomRight() - QPointF(12, 8);
    }

    std::unique_ptr<MonthView> m_month;
    QList<QDateTime> m_selected;
};
