// The sidebar's tasks over a real local to-do store: when the section shows what, asking for access,
// adding a task due today as typed, and the overdue and today lists.
#include "views/sidebar/sidebar_tasks_section.h"

#include "state/loading_fakes.h"
#include "support/patience.h"
#include "views/reminder_row.h"
#include "views/sidebar/sidebar_action_button.h"
#include "views/style/named_colors.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace sidebar_tasks_section_test {

namespace {

// Drives a tasks section hosted in a real widget and compares what it shows with the state behind
// it. The tests set state fields or simulate clicks and keys, then read the section's parts,
// labels and rows. State changes show at once, while work on the store finishes later, so tests
// await the task, poll with a time limit or drain events before checking. The host widget owns the
// section, and the section refers to the state, so the state has to outlive the host.
class TasksSectionTest : public LoadingFixture {
protected:
    TasksSectionTest() {
        m_state = makeState({});
        m_host.resize(280, 400);
        m_section = new SidebarTasksSection(*m_state, &m_host);
        m_host.show();
    }
    // Draining in the destructor's body lets pending work finish while the state and the section
    // still exist; members are destroyed after it.
    ~TasksSectionTest() override { drainEvents(); }

    void grantAccess() {
        ASSERT_TRUE(awaitTask(m_state->requestRemindersAccess()));
        drainEvents();
    }
    static QStringList titles(const QList<ReminderRow*>& rows) {
        QStringList list;
        for (const ReminderRow* row : rows) {
            list.append(row->item().title);
        }
        return list;
    }
    // Goes the way a user does: the button opens the field, then Return submits. The text is put
    // in directly, without key events.
    void submit(const QString& text) {
        QTest::mouseClick(m_section->addButton(), Qt::LeftButton);
        m_section->taskField()->insert(text);
        QTest::keyClick(m_section->taskField(), Qt::Key_Return);
    }

    // Members are destroyed in reverse order: the host and its section go before the state they
    // use, and the language setting goes last.
    InterfaceLanguage m_english{QStringLiteral("en")};
    std::unique_ptr<AppState> m_state;
    QWidget m_host;
    SidebarTasksSection* m_section = nullptr;
};

TEST_F(TasksSectionTest, WhatShowsForEachAccessAndSetting) {
    using Shown = SidebarTasksSection::Shown;
    // All eight combinations. With access granted, showReminders alone decides between tasks and
    // nothing; without it, notDetermined alone decides between the access part and nothing. So
    // {false, false, true} still asks for access although the setting is off.
    const struct {
        bool authorized;
        bool showReminders;
        bool notDetermined;
        Shown shown;
    } cases[] = {
        {true, true, false, Shown::tasks},    {true, true, true, Shown::tasks},
        {true, false, false, Shown::nothing}, {true, false, true, Shown::nothing},
        {false, true, true, Shown::access},   {false, false, true, Shown::access},
        {false, true, false, Shown::nothing}, {false, false, false, Shown::nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.authorized << c.showReminders << c.notDetermined);
        m_state->remindersAuthorized = c.authorized;
        m_state->showReminders = c.showReminders;
        m_state->remindersNotDetermined = c.notDetermined;
        EXPECT_EQ(m_section->shown(), c.shown);
        // isVisible also depends on the ancestors, so these checks need the host that the
        // constructor has shown.
        EXPECT_EQ(m_section->isVisible(), c.shown != Shown::nothing) << "no header either";
        EXPECT_EQ(m_section->taskSection()->isVisible(), c.shown == Shown::tasks);
        EXPECT_EQ(m_section->accessSection()->isVisible(), c.shown == Shown::access);
    }
}

TEST_F(TasksSectionTest, ShowRemindersOnAFreshStoreGrantsAccessAndShowsTheTasks) {
    m_state->showReminders = false;
    awaitTask(m_state->refreshRemindersAuthorization());
    ASSERT_EQ(m_section->shown(), SidebarTasksSection::Shown::access);
    EXPECT_EQ(m_section->showRemindersButton()->text(), "Show Reminders");

    // The click returns before access is granted, hence the wait. It also has to turn
    // showReminders back on, since it was set to false above and the tasks would otherwise stay
    // away.
    QTest::mouseClick(m_section->showRemindersButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_section->shown() == SidebarTasksSection::Shown::tasks; },
                                kTestPatienceMs));
    EXPECT_TRUE(m_state->showReminders.value());
    EXPECT_FALSE(m_state->remindersNotDetermined.value());
    EXPECT_EQ(m_reminderService.reminderAuthorizationStatus(), StoreAccessStatus::fullAccess);
    EXPECT_TRUE(m_section->emptyLabel()->isVisible());
    EXPECT_EQ(m_section->emptyLabel()->text(), "No tasks for today");
    // The store made its default list: a task can be added at once.
    EXPECT_TRUE(awaitTask(m_state->createReminder(QStringLiteral("First"), std::nullopt, false)));
}

TEST_F(TasksSectionTest, ATaskIsStoredAsTypedDueTodayWithoutATime) {
    grantAccess();
    EXPECT_FALSE(m_section->addRow()->isVisible());
    QTest::mouseClick(m_section->addButton(), Qt::LeftButton);
    EXPECT_TRUE(m_section->addRow()->isVisible());
    EXPECT_FALSE(m_section->emptyLabel()->isVisible());
    // The ideographic space in front and the tab behind are trimmed from the title. The "3pm"
    // inside stays in the title and is not read as a time, so hasTime is false.
    m_section->taskField()->insert(QStringLiteral("\u3000dentist 3pm\t"));
    QTest::keyClick(m_section->taskField(), Qt::Key_Return);
    EXPECT_FALSE(m_section->addRow()->isVisible()) << "the field closes before the task exists";
    EXPECT_TRUE(m_section->taskField()->text().isEmpty());

    ASSERT_TRUE(QTest::qWaitFor([this] { return m_state->reminders->size() == 1; }, kTestPatienceMs));
    const ReminderItem& task = m_state->reminders->first();
    EXPECT_EQ(task.title, "dentist 3pm");
    EXPECT_FALSE(task.hasTime);
    EXPECT_EQ(task.due, tokyo(2024, 3, 1));
    // Due today without a time: in Today only, and not red, until the day ends.
    EXPECT_TRUE(m_section->overdueRows().isEmpty());
    ASSERT_EQ(titles(m_section->todayRows()), QStringList{"dentist 3pm"});
    EXPECT_FALSE(m_section->overdueLabel()->isVisible());
    EXPECT_TRUE(m_section->todayLabel()->isVisible());
    EXPECT_FALSE(m_section->emptyLabel()->isVisible());
    EXPECT_NE(m_section->todayRows().first()->dueColor(), namedColor(NamedColor::systemRed, m_section));
}

TEST_F(TasksSectionTest, ABlankTitleOnlyClosesTheField) {
    grantAccess();
    submit(QStringLiteral(" \t "));
    EXPECT_FALSE(m_section->addRow()->isVisible());
    EXPECT_EQ(m_section->taskField()->text(), " \t ") << "the typed text stays";
    // Reading the store again would bring up a task created by mistake, so the empty list proves
    // that nothing was saved.
    drainEvents();
    awaitTask(m_state->refreshReminders());
    EXPECT_TRUE(m_state->reminders->isEmpty());
    EXPECT_TRUE(m_section->emptyLabel()->isVisible());
}

TEST_F(TasksSectionTest, TheListsTakeDatedTasksOnlyAndTickingRemovesTheRow) {
    grantAccess();
    // Today is 1 March 2024, and 29 February is the day before it in a leap year. "Someday" has no
    // date and "Tomorrow" lies ahead, so neither list takes them.
    for (const auto& [title, due] : std::initializer_list<std::pair<QString, std::optional<QDateTime>>>{
             {QStringLiteral("Yesterday"), tokyo(2024, 2, 29, 9)},
             {QStringLiteral("Tonight"), tokyo(2024, 3, 1, 20)},
             {QStringLiteral("Someday"), std::nullopt},
             {QStringLiteral("Tomorrow"), tokyo(2024, 3, 2, 9)}}) {
        ASSERT_TRUE(awaitTask(m_state->createReminder(title, due, due.has_value())));
    }
    EXPECT_EQ(titles(m_section->overdueRows()), QStringList{"Yesterday"});
    EXPECT_EQ(titles(m_section->todayRows()), QStringList{"Tonight"});

    // The QPointer turns null when the row is destroyed, which makes the deletion visible below.
    QPointer<ReminderRow> row = m_section->overdueRows().first();
    QTest::mouseClick(row->doneButton(), Qt::LeftButton);
    EXPECT_TRUE(m_section->overdueRows().isEmpty()) << "gone inside the click";
    EXPECT_FALSE(m_section->overdueLabel()->isVisible());
    // The row leaves the list at once but cannot be destroyed while its own button is still
    // handling the click. Its deferred deletion is delivered here explicitly, as no event loop
    // returns to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(row.isNull()) << "deleted once the click was over";
}

}  // namespace

}  // namespace sidebar_tasks_section_test
