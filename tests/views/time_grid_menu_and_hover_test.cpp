// The time grid's event menu with each entry reaching its operation (the fake Google server receives the
// copies, the travel event and the deletion), and the hover card of a block with what the state knows.
#include "support/patience.h"
#include "week_fixture.h"

#include "support/recording_url_opener.h"
#include "views/hover/event_hover_card.h"
#include "views/hover/event_hover_preview.h"
#include "views/hover/make_hover_info.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>

#include <algorithm>

namespace time_grid_menu_and_hover_test {

namespace {

// Drives the event menu and the hover card through simulated pointer input on a week beginning
// Monday 4 March 2024, so column 1 is the 5th. The menu tests open a block's menu, trigger an
// entry by its title, let the operation settle, then compare what the fake server holds with what
// the grid draws. The hover tests share one process-wide preview, which their fixture pins and
// restores, and step past its delays by hand. Events and state must be loaded before a block can
// be aimed at.
class TimeGridMenuTest : public WeekFixture {
protected:
    // The menu of a block, as a right click opens it.
    QMenu* menuOf(const QString& summary, int column) {
        time_grid_test::contextMenu(canvas(), centreOf(summary, column).toPoint());
        // EXPECT instead of ASSERT, because a fatal assertion needs a function returning void; the
        // caller checks the pointer before using it.
        QMenu* menu = m_grid->pane()->findChild<QMenu*>(QStringLiteral("eventMenu"));
        EXPECT_NE(menu, nullptr);
        return menu;
    }
    // Chooses an entry ("Add travel time/45 min before" for one inside a submenu) of a new menu of the
    // block, then lets the started operation finish.
    void choose(const QString& summary, int column, const QString& path) {
        // A fatal failure in here returns from this helper, not from the test that called it.
        QMenu* menu = menuOf(summary, column);
        ASSERT_NE(menu, nullptr);
        QAction* found = nullptr;
        QList<QAction*> actions = menu->actions();
        // Walks the path one menu level at a time. For "Add travel time/45 min before" the first
        // round finds the submenu's entry and swaps in the submenu's actions, and the second round
        // searches those.
        for (const QString& title : path.split(QLatin1Char('/'))) {
            // Cleared at each level, so a missing inner title fails here instead of triggering the
            // parent entry found before it.
            found = nullptr;
            for (QAction* action : actions) {
                if (action->text() == title) {
                    found = action;
                }
            }
            ASSERT_NE(found, nullptr) << title.toStdString();
            if (found->menu()) {
                actions = found->menu()->actions();
            }
        }
        found->trigger();
        // Triggering an action from code does not dismiss the popup as a click would, so it is
        // closed by hand.
        menu->close();
        settle();
    }
    // "summary HH:mm-HH:mm" of the stored events that are not cancelled, by start.
    [[nodiscard]] QStringList stored() const {
        QList<std::pair<QDateTime, QString>> lines;
        for (const QJsonObject& event : m_google.storedEvents(kA, kA)) {
            if (event.value("status").toString() == QLatin1String("cancelled")) {
                continue;
            }
            // Reads a start or end in Tokyo wall time whatever offset it was stored with, so the
            // expected texts don't depend on how the server's copy spells its zone.
            const auto wall = [&event](const char* key) {
                return QDateTime::fromString(event.value(key).toObject().value("dateTime").toString(),
                                             Qt::ISODate)
                    .toTimeZone(QTimeZone("Asia/Tokyo"));
            };
            // The start is kept beside the text because the text begins with the summary and would
            // sort by name. Equal starts fall back to the text, which keeps the order stable
            // between runs.
            lines.append({wall("start"), event.value("summary").toString() +
                                             wall("start").toString(" d HH:mm") +
                                             wall("end").toString("-HH:mm")});
        }
        std::sort(lines.begin(), lines.end());
        QStringList texts;
        for (const auto& line : lines) {
            texts.append(line.second);
        }
        return texts;
    }
};

TEST_F(TimeGridMenuTest, EveryEntryReachesItsOperation) {
    RecordingUrlOpener opener;
    // The location comes back in the map search and in the travel event's title, the link in the
    // description as the target of "Join Zoom".
    const QString standup =
        m_google.addEvent(kA, kA,
                          QJsonObject{{"summary", "Standup"},
                                      {"location", "Shibuya"},
                                      {"description", "Join https://zoom.us/j/123456789"},
                                      {"start", QJsonObject{{"dateTime", "2024-03-05T09:00:00+09:00"}}},
                                      {"end", QJsonObject{{"dateTime", "2024-03-05T09:30:00+09:00"}}}});
    showWeek();

    QMenu* menu = menuOf(QStringLiteral("Standup"), 1);
    ASSERT_NE(menu, nullptr);
    QStringList titles;
    for (const QAction* action : menu->actions()) {
        titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(titles, (QStringList{"Open", "-", "Duplicate", "Copy to next week", "Copy to next day",
                                   "Open in Maps", "Add travel time", "-", "Join Zoom", "-", "Delete"}));
    EXPECT_EQ(menu->actions().first()->property("symbol").toString(), QStringLiteral("square.and.pencil"));
    menu->close();

    choose(QStringLiteral("Standup"), 1, QStringLiteral("Open"));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.first().id, standup);

    choose(QStringLiteral("Standup"), 1, QStringLiteral("Open in Maps"));
    choose(QStringLiteral("Standup"), 1, QStringLiteral("Join Zoom"));
    EXPECT_EQ(opener.opened(),
              (QList<QUrl>{QUrl(QStringLiteral("https://www.openstreetmap.org/search?query=Shibuya")),
                           QUrl(QStringLiteral("https://zoom.us/j/123456789"))}));

    // None of these three puts a second "Standup" in column 1: the travel event has another title,
    // one copy lands in column 2 and the other on the 12th, outside the shown week. The later
    // lookups by summary and column therefore still find the original.
    choose(QStringLiteral("Standup"), 1, QStringLiteral("Add travel time/45 min before"));
    choose(QStringLiteral("Standup"), 1, QStringLiteral("Copy to next day"));
    choose(QStringLiteral("Standup"), 1, QStringLiteral("Copy to next week"));
    // 45 minutes before 09:00 gives 08:15, and the travel event ends where the meeting starts. The
    // copies fall on 5 + 1 = 6 and 5 + 7 = 12 at the same time of day.
    EXPECT_EQ(stored(), (QStringList{"Travel: Shibuya 5 08:15-09:00", "Standup 5 09:00-09:30",
                                     "Standup 6 09:00-09:30", "Standup 12 09:00-09:30"}));

    // The travel event and both copies are independent of the original and outlive it.
    choose(QStringLiteral("Standup"), 1, QStringLiteral("Delete"));
    EXPECT_EQ(stored(), (QStringList{"Travel: Shibuya 5 08:15-09:00", "Standup 6 09:00-09:30",
                                     "Standup 12 09:00-09:30"}))
        << "deleted without a question";
    EXPECT_FALSE(m_state->errorMessage->has_value());
    // The grid takes the state's change on a later turn of the event loop.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return blocksByColumn()[1] == QStringList{QStringLiteral("Travel: Shibuya")}; },
        kTestPatienceMs))
        << blocksByColumn()[1].join(u',').toStdString();
}

TEST_F(TimeGridMenuTest, DeletingAnOccurrenceAsksTheScopeAndCancelKeepsEverything) {
    // Five daily occurrences from Monday the 4th fill columns 0 to 4; the blocks are titled
    // "Weekly" all the same.
    const QString series =
        addWeeklySeries(QStringLiteral("Asia/Tokyo"), QStringLiteral("2024-03-04T09:00:00"),
                        QStringLiteral("2024-03-04T10:00:00"), {"RRULE:FREQ=DAILY;COUNT=5"});
    showWeek();
    const auto askedQuestion = [this]() -> QMessageBox* {
        QMessageBox* shown = nullptr;
        for (QMessageBox* box :
             m_grid->pane()->findChildren<QMessageBox*>(QStringLiteral("deleteScopeQuestion"))) {
            // A box answered earlier may still be a child of the pane, so hidden ones are passed
            // over. The result is null when no question is on screen.
            shown = box->isVisible() ? box : shown;
        }
        return shown;
    };
    const auto answer = [&](const QString& text) {
        QMessageBox* question = askedQuestion();
        ASSERT_NE(question, nullptr);
        // As laid out from left to right: the box lists its buttons by role, not by place.
        QList<QAbstractButton*> laidOut = question->buttons();
        // Positions are mapped to the box itself, since a button's own x is relative to whichever
        // widget holds it.
        std::ranges::sort(laidOut, {}, [question](const QAbstractButton* button) {
            return button->mapTo(question, QPoint()).x();
        });
        QStringList buttons;
        for (QAbstractButton* button : laidOut) {
            buttons.append(button->text());
        }
        EXPECT_EQ(buttons,
                  (QStringList{"This event only", "This and all future events", "All events", "Cancel"}));
        for (QAbstractButton* button : question->buttons()) {
            if (button->text() == text) {
                button->click();
            }
        }
        settle();
    };

    // The mark is set once, so the check after "Cancel" covers both choosing "Delete" and the
    // answer.
    mark();
    choose(QStringLiteral("Weekly"), 2, QStringLiteral("Delete"));
    EXPECT_EQ(writesSinceMark(), QStringList()) << "nothing before the answer";
    answer(QStringLiteral("Cancel"));
    EXPECT_EQ(writesSinceMark(), QStringList());
    // Column 4 holds the last occurrence, the first to go missing had the series been shortened.
    EXPECT_EQ(blocksByColumn()[4], QStringList{QStringLiteral("Weekly")});

    choose(QStringLiteral("Weekly"), 2, QStringLiteral("Delete"));
    answer(QStringLiteral("This and all future events"));
    // The chosen occurrence, the 6th at 09:00 in Tokyo, starts at 00:00 UTC, and the new end lies
    // one second before that. The 5th, at 00:00 UTC on its day, stays inside, and COUNT has given
    // way to UNTIL.
    EXPECT_EQ(m_google.event(kA, kA, series)->value("recurrence").toArray(),
              QJsonArray{"RRULE:FREQ=DAILY;UNTIL=20240305T235959Z"});
    EXPECT_TRUE(QTest::qWaitFor([this] { return blocksByColumn()[2].isEmpty(); }, kTestPatienceMs));
    EXPECT_EQ(blocksByColumn()[1], QStringList{QStringLiteral("Weekly")});
}

class TimeGridHoverTest : public WeekFixture {
protected:
    TimeGridHoverTest() {
        // A fixed point keeps the real mouse, wherever it rests, from influencing the preview.
        EventHoverPreview::shared().pointerPosition = [] { return QPoint(300, 300); };
    }
    // Runs before the base fixture is torn down. The hide takes effect after a delay, so the
    // delays are passed before checking, and the real pointer is restored last; otherwise a card
    // or the fixed point would carry over into the next test.
    ~TimeGridHoverTest() override {
        EventHoverPreview::shared().hide();
        passHoverDelays();
        EXPECT_FALSE(EventHoverPreview::shared().isPanelVisible());
        EventHoverPreview::shared().pointerPosition = [] { return QCursor::pos(); };
    }
};

TEST_F(TimeGridHoverTest, ABlockUnderThePointerShowsItsCardAndLeavingTheViewHidesIt) {
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 10));
    addLocal(QStringLiteral("Dentist"), tokyo(2024, 3, 5, 9, 30), tokyo(2024, 3, 5, 10, 30));
    showWeek();
    EventHoverPreview& preview = EventHoverPreview::shared();
    // Moved with no button held, so the canvas sees a hover and not a drag.
    time_grid_test::moveTo(canvas(), centreOf(QStringLiteral("Standup"), 1), Qt::NoButton);
    // The card is pending at first and appears once the delay has passed.
    EXPECT_TRUE(preview.isWaiting());
    passHoverDelays();
    ASSERT_TRUE(preview.isPanelVisible());
    const auto* card = preview.panel()->findChild<EventHoverCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->info().event.summary, QStringLiteral("Standup"));
    EXPECT_EQ(card->info().calendarName, QStringLiteral("Work"));
    EXPECT_EQ(card->info().conflictCount, 1) << "the local Dentist overlaps it";

    // Leaving the week view hides it.
    m_view->hide();
    passHoverDelays();
    ASSERT_FALSE(preview.isPanelVisible());
}

TEST_F(TimeGridHoverTest, TheCardsRecordComesFromTheStateWhenItShows) {
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 10));
    addTimed(QStringLiteral("Review"), tokyo(2024, 3, 5, 9, 45), tokyo(2024, 3, 5, 11));
    loadState(tokyo(2024, 3, 6));
    WeatherInfo weather;
    // Keyed as the forecast keys its days: at their start, in the forecast's zone.
    const QDateTime dayKey = tokyo(2024, 3, 5).toTimeZone(QTimeZone("Asia/Tokyo"));
    // The 61 here is the weather code expected back below.
    weather.daily.insert(dayKey, DailyWeather{dayKey, 61, 12.4, 4.5, 70, 3});
    m_state->weather = weather;
    const CalendarEvent standup = *loaded(*m_state, QStringLiteral("Standup"));

    EventHoverInfo info = makeHoverInfo(standup, *m_state, 1.3);
    EXPECT_EQ(info.event, standup);
    EXPECT_EQ(info.fontScale, 1.3);
    EXPECT_EQ(info.calendarName, QStringLiteral("Work"));
    // Review starts at 09:45, before Standup ends at 10:00, which makes one conflict.
    EXPECT_EQ(info.conflictCount, 1);
    ASSERT_TRUE(info.weather.has_value());
    EXPECT_EQ(info.weather->code, 61);

    // The forecast stays in the state and the copied event keeps the times that overlap Review, so
    // the empty results below come from the changed settings and not from absent data. The id
    // "gone" matches no calendar, which leaves the name unset instead of blank.
    m_state->showWeather = false;
    CalendarEvent allDay = standup;
    allDay.isAllDay = true;
    allDay.calendarId = QStringLiteral("gone");
    info = makeHoverInfo(allDay, *m_state, 1);
    EXPECT_EQ(info.conflictCount, 0) << "an all-day event never warns";
    EXPECT_FALSE(info.calendarName.has_value());
    EXPECT_FALSE(info.weather.has_value());
}

}  // namespace

}  // namespace time_grid_menu_and_hover_test
