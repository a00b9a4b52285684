#pragma once

// A week of events on the fake Google server and in a real local store, loaded by a state object, and
// the week view of that state on screen: Monday 4 to Sunday 10 March 2024 in Tokyo.

#include "state/event_changes_fixture.h"

#include "logic/time_grid_geometry.h"
#include "support/event_builder.h"
#include "views/hover/event_hover_preview.h"
#include "views/time_grid/day_and_week_views.h"
#include "views/time_grid/time_grid_canvas_view.h"
#include "views/time_grid/time_grid_header_view.h"
#include "views/time_grid_test_support.h"

#include <QTest>

class WeekFixture : public EventChangesFixture {
protected:
    WeekFixture() {
        m_clock.set(tokyo(2024, 3, 4, 8));
        m_work = addGoogleCalendar(kA, kA, QStringLiteral("Work"));
        m_local = grantedLocalCalendar();
    }

    // Refreshes that the views' navigation started end before the state goes.
    ~WeekFixture() override { settle(); }

    // The hover card's delays run on the clock: moves it past the longer one and lets them act.
    void passHoverDelays() {
        m_clock.set(m_clock.now().addMSecs(EventHoverPreview::kShowDelayMs));
        EventHoverPreview::shared().runDueDelays();
    }

    // Until the state's work has ended: a write's task goes on to its reload after the server has stored
    // the change.
    void settle() { waitUntilIdle(m_state.get()); }

    // Loads what the server and the store hold and shows the week of Wednesday 6 March.
    void showWeek(const QDateTime& anchor = tokyo(2024, 3, 6, 12)) {
        loadState(anchor);
        m_view = std::make_unique<WeekView>(
            *m_state, [this](const CalendarEvent& event) { m_opened.append(event); },
            [this](const QDateTime& date) { m_created.append(date); });
        m_view->resize(1000, 700);
        m_view->show();
        m_grid = m_view->grid();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void loadState(const QDateTime& anchor) {
        m_state = makeChangingState(QList<CalendarInfo>{m_work, m_local} + m_moreCalendars);
        m_state->anchorDate = anchor;
        awaitTask(m_state->refresh(true));
    }

    QString addTimed(const QString& summary, const QDateTime& start, const QDateTime& end) {
        return addGoogleEvent(kA, kA, summary, start, end);
    }
    void addLocal(const QString& summary, const QDateTime& start, const QDateTime& end) {
        EventDraft draft = timedDraft(summary, start, end);
        awaitTask(m_localService.createEvent(draft, m_local.id));
    }

    // `summary` on the second Saturday of each month from 13 January 2024, 10:00 to 11:00 in Tokyo: on the
    // fake Google server (as Google keeps it), or in the local calendar (as Google exports it).
    void addSecondSaturdays(const QString& summary, bool local) {
        if (!local) {
            m_google.addEvent(
                kA, kA,
                QJsonObject{
                    {"summary", summary},
                    {"start", QJsonObject{{"dateTime", "2024-01-13T10:00:00"}, {"timeZone", "Asia/Tokyo"}}},
                    {"end", QJsonObject{{"dateTime", "2024-01-13T11:00:00"}, {"timeZone", "Asia/Tokyo"}}},
                    {"recurrence", QJsonArray{"RRULE:FREQ=MONTHLY;BYDAY=2SA"}}});
            return;
        }
        putFile(m_local.id, summary + QStringLiteral(".ics"),
                "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Google Inc//Google Calendar 70.9054//EN\r\n"
                "BEGIN:VEVENT\r\nDTSTART;TZID=Asia/Tokyo:20240113T100000\r\nDTEND;TZID=Asia/"
                "Tokyo:20240113T110000\r\n"
                "RRULE:FREQ=MONTHLY;BYDAY=2SA\r\nDTSTAMP:20240101T000000Z\r\nUID:" +
                    summary.toUtf8() + "@google.com\r\nSUMMARY:" + summary.toUtf8() +
                    "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    }
    // The drag of an occurrence of addSecondSaturdays' `summary` onto the Friday before, parked for the
    // scope question, answered with "All events": the server or the local calendar holds the Friday
    // before each month's second Saturday, and the state shows 7 June (not the second Friday, the 14th).
    void expectEveryMonthOnTheFridayBefore(const QString& summary, bool local) {
        ASSERT_TRUE(m_state->pendingDragMove->has_value());
        EXPECT_TRUE(awaitTask(m_state->commitPendingDragMove(RepeatScope::allEvents)));
        settle();
        EXPECT_FALSE(m_state->errorMessage->has_value());
        const QString held = heldRules(summary, local);
        EXPECT_TRUE(held.contains(QStringLiteral("BYDAY=FR;BYMONTHDAY=7,8,9,10,11,12,13")))
            << held.toStdString();
        awaitTask(m_state->refresh(true));
        QList<QDateTime> june;
        for (const CalendarEvent& event : m_state->events.value()) {
            if (event.summary == summary && event.start >= tokyo(2024, 6, 1) &&
                event.start < tokyo(2024, 7, 1)) {
                june.append(event.start);
            }
        }
        EXPECT_EQ(june, QList<QDateTime>{tokyo(2024, 6, 7, 10)});
    }
    // The rule lines the server or the local calendar holds for `summary`.
    [[nodiscard]] QString heldRules(const QString& summary, bool local) const {
        QString held;
        if (!local) {
            for (const QJsonObject& stored : m_google.storedEvents(kA, kA)) {
                if (stored.value("summary").toString() == summary && stored.contains("recurrence")) {
                    held += stored.value("recurrence").toVariant().toStringList().join(u'\n');
                }
            }
            return held;
        }
        QFile file(root() + QLatin1Char('/') + m_local.id + QLatin1Char('/') + summary +
                   QStringLiteral(".ics"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    [[nodiscard]] TimeGridCanvasView& canvas() const { return *m_grid->pane()->canvas(); }
    [[nodiscard]] TimeGridHeaderView& header() const { return *m_grid->pane()->header(); }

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

    // Drags the block of `summary` in `column` by whole day columns and a number of minutes, from the
    // point `grab` points below its top (its middle when negative).
    void dragBlock(const QString& summary, int column, int days, int minutes, double grab = -1) {
        const auto found = blockOf(summary, column);
        ASSERT_TRUE(found.has_value()) << summary.toStdString() << " in column " << column;
        const QRectF frame = canvas().frameForBlock(column, found->second);
        const QPointF from = grab < 0 ? frame.center() : QPointF(frame.center().x(), frame.top() + grab);
        const QPointF to = from + QPointF(days * canvas().columnGeometry().dayStep(),
                                          minutes / 60.0 * canvas().values().hourHeight);
        time_grid_test::drag(canvas(), from, to);
        drainEvents();  // the grid takes the state's change on the next turn
    }

    CalendarInfo m_work;
    CalendarInfo m_local;
    QList<CalendarInfo> m_moreCalendars;  // listed after Work and the local calendar
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<WeekView> m_view;
    TimeGridView* m_grid = nullptr;
    QList<CalendarEvent> m_opened;
    QList<QDateTime> m_created;
};
