// Events of a calendar the user cannot write on the week view: no grab and no edge cursor, a drag
// changes nothing and sends nothing, and their menu offers neither Delete nor travel time while its
// copies go to the default calendar.
#include "week_fixture.h"

#include <QAction>
#include <QMenu>

namespace time_grid_read_only_test {

namespace {

class TimeGridReadOnlyTest : public WeekFixture {
protected:
    TimeGridReadOnlyTest() {
        CalendarInfo holidays = addGoogleCalendar(kA, QStringLiteral("holidays@group.v.calendar.google.com"),
                                                  QStringLiteral("Holidays"));
        holidays.isMutable = false;
        holidays.accessRole = QStringLiteral("reader");
        m_moreCalendars = {holidays};
        m_holidays = holidays;
    }

    [[nodiscard]] QStringList menuTitles(const QString& summary, int column) {
        time_grid_test::contextMenu(canvas(), centreOf(summary, column).toPoint());
        QMenu* menu = m_grid->pane()->findChild<QMenu*>(QStringLiteral("eventMenu"));
        QStringList titles;
        if (menu) {
            for (const QAction* action : menu->actions()) {
                titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            }
            menu->close();
            menu->deleteLater();
            drainEvents();
        }
        return titles;
    }

    CalendarInfo m_holidays;
};

TEST_F(TimeGridReadOnlyTest, AReadOnlyBlockIsNeitherGrabbedNorOfferedForDeletion) {
    addTimed(QStringLiteral("Standup"), tokyo(2024, 3, 5, 9), tokyo(2024, 3, 5, 10));
    m_google.addEvent(kA, m_holidays.id,
                      QJsonObject{{"summary", "Festival"},
                                  {"location", "Asakusa"},
                                  {"start", QJsonObject{{"dateTime", "2024-03-05T13:00:00+09:00"}}},
                                  {"end", QJsonObject{{"dateTime", "2024-03-05T15:00:00+09:00"}}}});
    showWeek();

    // The pointer on the bottom edge: a resize cursor only for the writable block.
    for (const auto& [summary, cursor] : {std::pair{QStringLiteral("Standup"), Qt::SizeVerCursor},
                                          std::pair{QStringLiteral("Festival"), Qt::ArrowCursor}}) {
        const QRectF frame = canvas().frameForBlock(1, blockOf(summary, 1)->second);
        time_grid_test::moveTo(canvas(), QPointF(frame.center().x(), frame.bottom() - 2), Qt::NoButton);
        EXPECT_EQ(canvas().cursor().shape(), cursor) << summary.toStdString();
    }

    mark();
    dragBlock(QStringLiteral("Festival"), 1, 1, 60);
    settle();
    EXPECT_TRUE(blockOf(QStringLiteral("Festival"), 1).has_value()) << "stays where it was";
    EXPECT_EQ(writesSinceMark(), QStringList()) << "nothing sent";
    EXPECT_FALSE(m_state->errorMessage->has_value()) << "no gesture, so nothing to refuse";

    EXPECT_EQ(
        menuTitles(QStringLiteral("Festival"), 1),
        (QStringList{"Open", "-", "Duplicate", "Copy to next week", "Copy to next day", "Open in Maps"}));
    EXPECT_EQ(
        menuTitles(QStringLiteral("Standup"), 1),
        (QStringList{"Open", "-", "Duplicate", "Copy to next week", "Copy to next day", "-", "Delete"}));

    // Its copy goes to the default calendar.
    time_grid_test::contextMenu(canvas(), centreOf(QStringLiteral("Festival"), 1).toPoint());
    QMenu* menu = m_grid->pane()->findChild<QMenu*>(QStringLiteral("eventMenu"));
    ASSERT_NE(menu, nullptr);
    menu->actions()[3]->trigger();  // Copy to next week
    menu->close();
    settle();
    bool copied = false;
    for (const QJsonObject& event : m_google.storedEvents(kA, kA)) {
        copied = copied || event.value("summary").toString() == QStringLiteral("Festival");
    }
    EXPECT_TRUE(copied);
    EXPECT_FALSE(m_state->errorMessage->has_value());
}

}  // namespace

}  // namespace time_grid_read_only_test
