// The agenda over a loaded state: its sections and rows, the empty text, opening by double click, the
// menu and the hover card, reminder rows, the pinned heading, and rows measured only as they come into
// view.
#include "views/agenda/agenda_view.h"
#include "support/patience.h"
#include "views/week_fixture.h"

#include "views/hover/event_hover_preview.h"
#include "views/reminder_row.h"
#include "views/style/app_palette.h"

#include <QAbstractButton>
#include <QCursor>
#include <QMenu>
#include <QScrollBar>

namespace agenda_view_test {

namespace {

// Tests fill the inherited fakes with events, show the agenda over the loaded state, and compare
// it as lines of text from outline(); m_opened collects the events the view asks to open.
class AgendaViewTest : public WeekFixture {
protected:
    // Events added before this call are loaded with the state; later ones need a refresh. The
    // default anchor is noon on 6 March 2024 in Tokyo.
    void showAgenda(const QDateTime& anchor = tokyo(2024, 3, 6, 12)) {
        loadState(anchor);
        m_agenda = std::make_unique<AgendaView>(
            *m_state, [this](const CalendarEvent& event) { m_opened.append(event); });
        // A fixed light palette, so the tests that read pixels know dark text and a red bar from
        // the background whatever the desktop's look.
        m_agenda->setPalette(appPalette(ColorScheme::light));
        m_agenda->resize(700, 500);
        m_agenda->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_agenda.get()));
    }
    // "H day" for headings, "R title" for reminders, "E title" for events, in list order.
    [[nodiscard]] QStringList outline() const {
        QStringList lines;
        // A row holds no content of its own: it names a section and an index within that section,
        // counted separately for reminders and events.
        for (const AgendaView::Row& row : m_agenda->rows()) {
            const AgendaSection& section = m_agenda->sections()[row.section];
            switch (row.kind) {
                case AgendaView::RowKind::header:
                    // Converted to Tokyo time first, so the heading's date does not depend on the
                    // zone of the machine running the test.
                    lines.append(
                        QStringLiteral("H ") +
                        section.day.toTimeZone(QTimeZone("Asia/Tokyo")).toString(QStringLiteral("M/d")));
                    break;
                case AgendaView::RowKind::reminder:
                    lines.append(QStringLiteral("R ") + section.reminders[row.index].title);
                    break;
                case AgendaView::RowKind::event:
                    lines.append(QStringLiteral("E ") + m_agenda->event(row.section, row.index).summary);
                    break;
            }
        }
        return lines;
    }
    // Gives -1 for a line that is not listed and the first match for a repeated one, so tests give
    // their rows distinct titles.
    [[nodiscard]] int rowOf(const QString& line) const { return int(outline().indexOf(line)); }
    [[nodiscard]] QPointF middleOf(const QString& line) const {
        const int row = rowOf(line);
        // EXPECT, because gtest's ASSERT cannot leave a function that returns a value. The point
        // is in viewport coordinates, as the mouse helpers and grabbed images take it.
        EXPECT_GE(row, 0) << line.toStdString();
        return m_agenda->rowRect(row).center();
    }
    // Access is granted at the service first; the state learns of it when it reads the
    // authorization again. Needs m_state, so it follows showAgenda().
    void grantReminders() {
        ASSERT_TRUE(awaitTask(m_reminderService.requestAccess()));
        m_state->showReminders = true;
        awaitTask(m_state->refreshRemindersAuthorization());
    }

    // A member of the derived class is destroyed before those of its base, so the view goes before
    // the inherited state it refers to.
    std::unique_ptr<AgendaView> m_agenda;
};

TEST_F(AgendaViewTest, DaySectionsWithRemindersAndEventsFromTheAnchorOn) {
    // Over by noon on the 6th but reaching into that day, so it is listed, under the 5th where it
    // starts. "Ended" finishes on the 5th and is left out.
    addTimed(QStringLiteral("Overnight"), tokyo(2024, 3, 5, 22), tokyo(2024, 3, 6, 2));
    addTimed(QStringLiteral("Ended"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 10));
    // Added before "Standup" and from the other source, yet expected after it: a day's events are
    // in order of start, 9:00 before 15:00, whichever source they come from.
    addLocal(QStringLiteral("Dentist"), tokyo(2024, 3, 7, 15), tokyo(2024, 3, 7, 16));
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 7, 9), tokyo(2024, 3, 7, 9, 30));
    showAgenda();
    grantReminders();
    awaitTask(m_state->createReminder(QStringLiteral("Buy milk"), tokyo(2024, 3, 8), false));
    drainEvents();
    // The 6th has no heading although it is the anchor's day, because nothing starts on it.
    EXPECT_EQ(outline(), (QStringList{"H 3/5", "E Overnight", "H 3/7", "E Standup", "E Dentist", "H 3/8",
                                      "R Buy milk"}));
    const QList<ReminderRow*> reminders = m_agenda->reminderRows();
    ASSERT_EQ(reminders.size(), 1);
    EXPECT_EQ(reminders.first()->item().title, QStringLiteral("Buy milk"));
    EXPECT_FALSE(reminders.first()->showsDue());

    // Ticking the task off takes its row and its day away.
    QTest::mouseClick(reminders.first()->doneButton(), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(outline().last(), QStringLiteral("E Dentist"));
    EXPECT_TRUE(m_agenda->reminderRows().isEmpty());

    // The task is already done, so this checks that switching reminders off does not bring its
    // heading back.
    m_state->showReminders = false;
    drainEvents();
    EXPECT_FALSE(outline().contains(QStringLiteral("H 3/8")));
}

TEST_F(AgendaViewTest, NothingToListShowsTheEmptyText) {
    addTimed(QStringLiteral("Long gone"), tokyo(2024, 3, 1, 9), tokyo(2024, 3, 1, 10));
    showAgenda();
    EXPECT_TRUE(m_agenda->rows().isEmpty());
    EXPECT_EQ(AgendaView::emptyText(), QStringLiteral("No events to show"));
    const QImage image = m_agenda->viewport()->grab().toImage();
    // Counts dark pixels in a box of 120 by 16, where the text should begin; more than 20 of the
    // 1920 must be dark. Pixels match points at a device pixel ratio of 1.
    int ink = 0;
    for (int x = 40; x < 160; ++x) {
        for (int y = 40; y < 56; ++y) {
            ink += image.pixelColor(x, y).lightness() < 150 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 20) << "the text, 40 points in";

    addTimed(QStringLiteral("New"), tokyo(2024, 3, 9, 9), tokyo(2024, 3, 9, 10));
    // The new event is so far in the fake server alone; the refresh brings it into the state, and
    // the empty text gives way to rows.
    awaitTask(m_state->refresh(true));
    drainEvents();
    EXPECT_EQ(outline(), (QStringList{"H 3/9", "E New"}));
}

// Right to left each row is laid out from the right edge: the times, then the calendar's bar, then the
// title, reading leftwards; and the task rows put their circle at the right too.
TEST_F(AgendaViewTest, RightToLeftRowsReadFromTheRight) {
    // This red is (213, 0, 0), well inside the limits of isBar below, which leave room for
    // blending at the bar's edges.
    m_work.backgroundColorHex = QStringLiteral("#D50000");
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 7, 9), tokyo(2024, 3, 7, 9, 30));
    showAgenda();
    grantReminders();
    awaitTask(m_state->createReminder(QStringLiteral("Buy milk"), tokyo(2024, 3, 7), false));
    drainEvents();
    const auto isBar = [](const QColor& c) { return c.red() > 180 && c.green() < 60 && c.blue() < 60; };
    // Left to right the bar follows 16 points of padding, the 64-point time column and 12 points.
    const double y = middleOf(QStringLiteral("E Standup")).y();
    // Read from the viewport, since a scroll bar or frame can make it narrower than the 700 points
    // of the view.
    const int width = m_agenda->viewport()->width();
    // 16 + 64 + 12 = 92 is the bar's left edge; 2 more points land inside it, at x = 94.
    EXPECT_TRUE(isBar(m_agenda->viewport()->grab().toImage().pixelColor(16 + 64 + 12 + 2, int(y))));

    m_agenda->setLayoutDirection(Qt::RightToLeft);
    drainEvents();
    const QImage image = m_agenda->viewport()->grab().toImage();
    // Pixel columns count from 0, so the mirror of x is width - 1 - x: for a width of 700, 94
    // becomes 605. The old place is checked as well, so a bar drawn on both sides would fail.
    EXPECT_TRUE(isBar(image.pixelColor(width - (16 + 64 + 12 + 2) - 1, int(y))));
    EXPECT_FALSE(isBar(image.pixelColor(16 + 64 + 12 + 2, int(y))));
    const QList<ReminderRow*> reminders = m_agenda->reminderRows();
    ASSERT_EQ(reminders.size(), 1);
    EXPECT_GT(reminders.first()->doneButton()->geometry().center().x(), reminders.first()->width() / 2);
}

TEST_F(AgendaViewTest, ADoubleClickOpensTheRowsEventOnce) {
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 7, 9), tokyo(2024, 3, 7, 9, 30));
    addTimed(QStringLiteral("Review"), tokyo(2024, 3, 7, 11), tokyo(2024, 3, 7, 12));
    showAgenda();
    QWidget& viewport = *m_agenda->viewport();
    // Press and release are sent separately from the double click, so the count of 1 afterwards
    // shows that the single click added nothing.
    time_grid_test::press(viewport, middleOf(QStringLiteral("E Review")));
    time_grid_test::release(viewport, middleOf(QStringLiteral("E Review")));
    EXPECT_TRUE(m_opened.isEmpty()) << "a single click does nothing";
    time_grid_test::doubleClick(viewport, middleOf(QStringLiteral("E Review")));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.first().summary, QStringLiteral("Review"));
    time_grid_test::doubleClick(viewport, middleOf(QStringLiteral("H 3/7")));
    EXPECT_EQ(m_opened.size(), 1) << "the heading opens nothing";
}

TEST_F(AgendaViewTest, TheRowsMenuAndHoverCard) {
    // The preview is one object shared by the process, so the test gives it a fixed pointer
    // position in place of the real cursor, and the last line sets QCursor::pos() again.
    EventHoverPreview::shared().pointerPosition = [] { return QPoint(300, 300); };
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 7, 9), tokyo(2024, 3, 7, 9, 30));
    showAgenda();
    QWidget& viewport = *m_agenda->viewport();
    time_grid_test::contextMenu(viewport, middleOf(QStringLiteral("E Standup")).toPoint());
    auto* menu = m_agenda->findChild<QMenu*>(QStringLiteral("eventMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Open"));
    menu->actions().first()->trigger();
    // trigger() runs the action without going through the menu, which therefore stays open; an
    // open popup would take the mouse from the hover that follows.
    menu->close();
    ASSERT_EQ(m_opened.size(), 1);

    EventHoverPreview& preview = EventHoverPreview::shared();
    time_grid_test::moveTo(viewport, middleOf(QStringLiteral("E Standup")), Qt::NoButton);
    passHoverDelays();
    ASSERT_TRUE(preview.isPanelVisible());
    // The card is a panel of the shared preview, not part of the agenda, so hiding the view has to
    // dismiss it.
    m_agenda->hide();
    passHoverDelays();
    EXPECT_FALSE(preview.isPanelVisible());
    EventHoverPreview::shared().pointerPosition = [] { return QCursor::pos(); };
}

TEST_F(AgendaViewTest, NotesAreReadAsPlainText) {
    // Writes the event resource itself, because it needs a description, which addTimed() is not
    // given. All three events start at 9:00 and last an hour, so the notes are what can make their
    // heights differ.
    const auto withNotes = [this](const QString& title, const QString& notes) {
        m_google.addEvent(kA, kA,
                          QJsonObject{{"summary", title},
                                      {"description", notes},
                                      {"start", QJsonObject{{"dateTime", "2024-03-07T09:00:00+09:00"}}},
                                      {"end", QJsonObject{{"dateTime", "2024-03-07T10:00:00+09:00"}}}});
    };
    withNotes(QStringLiteral("Markup only"), QStringLiteral("<p><br></p>"));
    withNotes(QStringLiteral("With notes"), QStringLiteral("<p>Bring the <b>slides</b></p>"));
    addTimed(QStringLiteral("Plain"), tokyo(2024, 3, 7, 9), tokyo(2024, 3, 7, 10));
    showAgenda();
    const auto heightOf = [this](const char* line) {
        return m_agenda->rows()[rowOf(QString::fromLatin1(line))].height;
    };
    // The height stands for the number of lines: "<p><br></p>" has no text once the markup is gone
    // and must not add one.
    EXPECT_EQ(heightOf("E Markup only"), heightOf("E Plain")) << "no description line";
    EXPECT_GT(heightOf("E With notes"), heightOf("E Plain"));
}

TEST_F(AgendaViewTest, RowsAreMeasuredOnlyInViewAndTheHeadingStaysPinned) {
    showAgenda();
    QList<CalendarEvent> many;
    for (int i = 0; i < 3000; ++i) {
        CalendarEvent event;
        event.id = QStringLiteral("e%1").arg(i);
        event.calendarId = kA;
        event.accountEmail = kA;
        event.summary = QStringLiteral("Event %1").arg(i);
        event.description = QStringLiteral("<p>Notes of event %1</p>").arg(i);
        // Eight events a day, hourly from 9:00: event 9 falls on the second day (9 / 8 = 1) at
        // 10:00 (9 % 8 = 1). 3000 / 8 makes the 375 sections expected below. Tokyo has no daylight
        // saving, so steps of 86400 seconds keep the hour.
        event.start = tokyo(2024, 3, 6, 9).addSecs(qint64(i / 8) * 86400 + (i % 8) * 3600);
        event.end = event.start.addSecs(1800);
        many.append(event);
    }
    m_state->events = many;
    // The list was assigned directly, without a refresh, so the day index has to be brought in
    // line with it before the sections are read.
    m_state->rebuildDayIndex();
    drainEvents();
    ASSERT_EQ(m_agenda->sections().size(), 375);
    // Row 0 is the first heading, so row 1 gives the height of an event row. The 2 extra allow for
    // rows cut at the edges and the lower headings: a height of 500 with rows of 50 gives 12.
    const int inView = int(std::ceil(m_agenda->viewport()->height() / m_agenda->rows()[1].height)) + 2;
    EXPECT_LE(m_agenda->measuredRowCount(), inView) << "the rows below are only estimated";

    // Into the middle of the list: what comes into view is measured, still not much more.
    QScrollBar* bar = m_agenda->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    drainEvents();
    // Twice the number, because the rows measured at the top before the jump still count; those
    // skipped in between must not.
    EXPECT_LE(m_agenda->measuredRowCount(), 2 * inView);
    const std::optional<int> pinned = m_agenda->pinnedSection();
    ASSERT_TRUE(pinned.has_value());
    // Two points below the pinned heading lies the first row not covered by it.
    const std::optional<int> top = m_agenda->rowAt(QPointF(100, m_agenda->pinnedHeaderRect().bottom() + 2));
    ASSERT_TRUE(top.has_value());
    EXPECT_EQ(m_agenda->rows()[*top].section, *pinned) << "the heading of the rows at the top";
    EXPECT_EQ(m_agenda->pinnedHeaderRect().top(), 0);

    // The next heading pushes the pinned one up as it arrives.
    int next = *top;
    // Ends long before the last row, since about half of the 375 sections still lie below.
    while (m_agenda->rows()[next].kind != AgendaView::RowKind::header) {
        ++next;
    }
    // Puts the next heading 10 points below the top edge. The pinned one must end where it begins,
    // so its top is 10 minus its height: -20 for a height of 30. The tolerance of 1 covers the
    // fraction lost by int().
    bar->setValue(int(m_agenda->rows()[next].top) - 10);
    drainEvents();
    EXPECT_EQ(m_agenda->pinnedSection(), m_agenda->rows()[next].section - 1);
    EXPECT_NEAR(m_agenda->pinnedHeaderRect().top(), 10 - m_agenda->pinnedHeaderRect().height(), 1);
    // y = 2 is within the 10 points the pinned heading still covers, so no row is reported there,
    // though one lies beneath.
    EXPECT_FALSE(m_agenda->rowAt(QPointF(100, 2)).has_value()) << "the pinned heading is not a row";
}

}  // namespace

}  // namespace agenda_view_test
