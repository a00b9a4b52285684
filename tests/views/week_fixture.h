#pragma once

// A week of events on the fake Google server and in a real local store, loaded by a state object, and
// the week view of that state on screen: Monday 4 to Sunday 10 March 2024 in Tokyo.

#include "state/loading_fakes.h"

#include "logic/time_grid_geometry.h"
#include "views/time_grid/day_and_week_views.h"
#include "views/time_grid/time_grid_canvas_view.h"
#include "views/time_grid/time_grid_header_view.h"
#include "views/time_grid_test_support.h"

#include <QTest>

class WeekFixture : public LoadingFixture {
protected:
    WeekFixture() {
        useLanguage(QStringLiteral("en"));
        m_clock.set(tokyo(2024, 3, 4, 8));
        m_work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
        m_local = grantedLocalCalendar();
    }

    // Refreshes that the views' navigation started end before the state goes.
    ~WeekFixture() override { settle(); }

    void settle() {
        drainEvents();
        if (m_state) {
            QTest::qWaitFor([this] { return !m_state->isLoading.value(); }, 5000);
        }
        drainEvents();
    }

    // Loads what the server and the store hold and shows the week of Wednesday 6 March.
    void showWeek() {
        m_state = makeState({m_work, m_local});
        m_state->anchorDate = tokyo(2024, 3, 6, 12);
        awaitTask(m_state->refresh(true));
        m_view = std::make_unique<WeekView>(
            *m_state, [this](const CalendarEvent& event) { m_opened.append(event); },
            [this](const QDateTime& date) { m_created.append(date); });
        m_view->resize(1000, 700);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }

    QString addTimed(const QString& summary, const QDateTime& start, const QDateTime& end) {
        return addGoogleEvent(kA, kA, summary, start, end);
    }
    void addLocal(const QString& summary, const QDateTime& start, const QDateTime& end) {
        EventDraft draft;
        draft.summary = summary;
        draft.start = start;
        draft.end = end;
        m_localService.createEvent(draft, m_local.id);
    }

    [[nodiscard]] TimeGridCanvasView& canvas() const { return *m_view->grid()->pane()->canvas(); }
    [[nodiscard]] TimeGridHeaderView& header() const { return *m_view->grid()->pane()->header(); }

    // "summary" of each block per day column, in drawing order.
    [[nodiscard]] QList<QStringList> blocksByColumn() const {
        QList<QStringList> columns;
        for (const TimeGridCanvasView::DayColumn& column : canvas().values().columns) {
            QStringList titles;
            for (const TimeGridBlock& block : column.blocks) {
                titles.append(block.event.summary);
            }
            columns.append(titles);
        }
        return columns;
    }
    [[nodiscard]] std::optional<std::pair<int, TimeGridBlock>> blockOf(const QString& summary,
                                                                       int column) const {
        const auto& columns = canvas().values().columns;
        if (column < 0 || column >= columns.size()) {
            return std::nullopt;
        }
        for (const TimeGridBlock& block : columns[column].blocks) {
            if (block.event.summary == summary) {
                return std::make_pair(column, block);
            }
        }
        return std::nullopt;
    }
    // The middle of a block as drawn.
    [[nodiscard]] QPointF centreOf(const QString& summary, int column) const {
        const auto found = blockOf(summary, column);
        EXPECT_TRUE(found.has_value()) << summary.toStdString();
        return found ? canvas().frameForBlock(column, found->second).center() : QPointF();
    }

    CalendarInfo m_work;
    CalendarInfo m_local;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<WeekView> m_view;
    QList<CalendarEvent> m_opened;
    QList<QDateTime> m_created;
};
