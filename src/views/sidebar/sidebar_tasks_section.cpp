/*
 * Builds the sidebar's task widgets once and from then on fills, shows and hides them from the
 * application state. The constructor lays out two alternative blocks, the task list and the
 * request for access; shown() chooses between them and refresh() applies the choice and brings the
 * rows up to date. Fixed texts, fonts and colours are kept apart from that in restyle(), so a
 * change of language runs both. Input goes the other way: the plus button opens the field, and
 * Return hands the trimmed title to the state. Rows are made only from the state's reminders, not
 * from the typed text.
 */
#include "views/sidebar/sidebar_tasks_section.h"

#include "foundation/blank_trimming.h"
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"
#include "state/app_state.h"
#include "views/reminder_row.h"
#include "views/sidebar/keyed_widgets.h"
#include "views/sidebar/sidebar_action_button.h"
#include "views/sidebar/state_task.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/symbol_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Matches the 13-pixel font that restyle() gives the field beside the symbol.
constexpr int kFieldSymbol = 13;

QVBoxLayout* column(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// QLabel by default guesses whether a text is rich text; fixing the format shows it literally,
// markup characters included.
QLabel* plainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

SidebarTasksSection::SidebarTasksSection(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("tasksSection"));
    QVBoxLayout* outer = column(this, 0);

    // The tasks.
    m_taskSection = new QWidget(this);
    QVBoxLayout* tasks = column(m_taskSection, 4);
    auto* header = new QHBoxLayout();
    m_title = plainLabel(m_taskSection);
    m_plus = new QToolButton(m_taskSection);
    m_plus->setObjectName(QStringLiteral("addTaskButton"));
    m_plus->setAutoRaise(true);
    m_plus->setIcon(symbolIcon(QStringLiteral("plus")));
    // A further click while the field is open does nothing, because setAddingTask() returns early
    // on an unchanged value.
    connect(m_plus, &QToolButton::clicked, this, [this] { setAddingTask(true); });
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_plus);
    tasks->addLayout(header);
    m_empty = plainLabel(m_taskSection);
    tasks->addWidget(m_empty);
    m_overdueLabel = plainLabel(m_taskSection);
    tasks->addWidget(m_overdueLabel);
    m_overdueBox = new QWidget(m_taskSection);
    // Holds task rows and nothing else: overdueRows() casts every item of this layout to
    // ReminderRow, so headings and spacers belong in the outer column.
    m_overdueLayout = column(m_overdueBox, 4);
    tasks->addWidget(m_overdueBox);
    m_todayLabel = plainLabel(m_taskSection);
    tasks->addWidget(m_todayLabel);
    m_todayBox = new QWidget(m_taskSection);
    m_todayLayout = column(m_todayBox, 4);
    tasks->addWidget(m_todayBox);
    m_addRow = new QWidget(m_taskSection);
    auto* addLayout = new QHBoxLayout(m_addRow);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->setSpacing(6);
    m_addSymbol = new QLabel(m_addRow);
    m_field = new QLineEdit(m_addRow);
    m_field->setObjectName(QStringLiteral("newTaskField"));
    m_field->setFrame(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(m_field, &QLineEdit::returnPressed, this, &SidebarTasksSection::submitTask);
    addLayout->addWidget(m_addSymbol);
    addLayout->addWidget(m_field, 1);
    tasks->addWidget(m_addRow);
    outer->addWidget(m_taskSection);

    // Access never asked for.
    m_accessSection = new QWidget(this);
    QVBoxLayout* access = column(m_accessSection, 4);
    m_accessTitle = plainLabel(m_accessSection);
    m_showReminders = new SidebarActionButton(QStringLiteral("checklist"), m_accessSection);
    m_showReminders->setObjectName(QStringLiteral("showRemindersButton"));
    connect(m_showReminders, &QAbstractButton::clicked, this, [this] {
        // The answer is not read here. The section changes over when refresh() next asks shown().
        startStateTask(m_state, [](AppState& state) { return state.requestRemindersAccess(); });
    });
    m_accessCaption = plainLabel(m_accessSection);
    m_accessCaption->setWordWrap(true);
    access->addWidget(m_accessTitle);
    access->addWidget(m_showReminders);
    access->addWidget(m_accessCaption);
    outer->addWidget(m_accessSection);

    connect(&m_state, &AppState::remindersChanged, this, &SidebarTasksSection::refresh);
    connect(&m_state, &AppState::settingsChanged, this, &SidebarTasksSection::refresh);
    connect(&m_state, &AppState::appearanceChanged, this, &SidebarTasksSection::restyle);
    // Both are needed: restyle() replaces the fixed texts, and refresh() hands every row its item
    // again.
    LanguageTexts::follow(this, [this] {
        restyle();
        refresh();
    });
    // Both functions dereference the widgets without a check, so they may run only once all of
    // them exist.
    restyle();
    refresh();
}

SidebarTasksSection::~SidebarTasksSection() = default;

// Granted access is tested first, and only then does the setting count. Granted with the setting
// off gives nothing; not granted and never asked gives the access block whatever the setting says;
// not granted after an answer gives nothing.
SidebarTasksSection::Shown SidebarTasksSection::shown() const {
    if (m_state.remindersAuthorized.value()) {
        return m_state.showReminders.value() ? Shown::tasks : Shown::nothing;
    }
    return m_state.remindersNotDetermined.value() ? Shown::access : Shown::nothing;
}

void SidebarTasksSection::restyle() {
    m_title->setText(L(QStringLiteral("タスク"), QStringLiteral("Tasks")));
    m_title->setFont(AppFont::pixelFont(13, QFont::DemiBold));
    m_plus->setToolTip(L(QStringLiteral("タスクを追加"), QStringLiteral("Add a task")));
    // The button shows only a symbol, so the tooltip just set also serves as its name for
    // assistive tools.
    m_plus->setAccessibleName(m_plus->toolTip());
    m_empty->setText(L(QStringLiteral("今日のタスクはありません"), QStringLiteral("No tasks for today")));
    m_empty->setFont(AppFont::pixelFont(12));
    followTextColor(m_empty, TextTone::muted);
    m_overdueLabel->setText(L(QStringLiteral("期限切れ"), QStringLiteral("Overdue")));
    m_overdueLabel->setFont(AppFont::pixelFont(11, QFont::DemiBold));
    followTextColor(m_overdueLabel, NamedColor::systemRed);
    m_todayLabel->setText(L(QStringLiteral("今日"), QStringLiteral("Today")));
    m_todayLabel->setFont(AppFont::pixelFont(11, QFont::DemiBold));
    followTextColor(m_todayLabel, TextTone::muted);
    showFollowingSymbol(m_addSymbol, QStringLiteral("circle"), kFieldSymbol, TextTone::muted);
    m_field->setFont(AppFont::pixelFont(13));
    m_field->setPlaceholderText(
        L(QStringLiteral("タスクを追加（今日が期限）"), QStringLiteral("Add a task (due today)")));
    m_accessTitle->setText(L(QStringLiteral("タスク"), QStringLiteral("Tasks")));
    m_accessTitle->setFont(AppFont::pixelFont(11, QFont::DemiBold));
    followTextColor(m_accessTitle, TextTone::muted);
    m_showReminders->setFont(AppFont::pixelFont(13));
    m_showReminders->setText(L(QStringLiteral("リマインダーを表示"), QStringLiteral("Show Reminders")));
    m_accessCaption->setText(L(QStringLiteral("このコンピュータのタスクをカレンダーに表示します"),
                               QStringLiteral("Shows the tasks kept on this computer in the calendar")));
    m_accessCaption->setFont(AppFont::pixelFont(11));
    followTextColor(m_accessCaption, TextTone::muted);
    // Rows are not reached by the assignments above and are asked to restyle themselves. On the
    // constructor's first call both lists are still empty.
    for (ReminderRow* row : overdueRows() + todayRows()) {
        row->refreshStyle();
    }
}

// Safe to repeat at any time: visibility and rows are derived afresh from the state and
// m_addingTask, and the text in the field is not touched.
void SidebarTasksSection::refresh() {
    const Shown what = shown();
    setVisible(what != Shown::nothing);
    m_taskSection->setVisible(what == Shown::tasks);
    m_accessSection->setVisible(what == Shown::access);

    // The rows follow the state even while hidden, so that nothing stale shows when they come back.
    const QList<ReminderItem> overdue = m_state.overdueReminders();
    // The day is read from the clock on every call, so the list goes by the day of the latest
    // refresh.
    const QList<ReminderItem> today = m_state.remindersDueOnDay(Clock::shared().now());
    // One routine serves both lists, but each brings its own hash, layout and box. A task due at
    // 9:00 is in both lists at 15:00 and needs two widgets under the same id, since one widget
    // cannot stand in two layouts.
    const auto sync = [this](QHash<QString, ReminderRow*>& rows, const QList<ReminderItem>& items,
                             QVBoxLayout* layout, QWidget* box) {
        return syncKeyedWidgets(
            rows, items, layout, [](const ReminderItem& item) { return item.id; },
            [this, box](const ReminderItem& item) { return new ReminderRow(m_state, item, true, box); },
            [](ReminderRow* row, const ReminderItem& item) { row->setItem(item); });
    };
    const bool anyOverdue = sync(m_overdueRows, overdue, m_overdueLayout, m_overdueBox) > 0;
    const bool anyToday = sync(m_todayRows, today, m_todayLayout, m_todayBox) > 0;
    m_overdueLabel->setVisible(anyOverdue);
    m_overdueBox->setVisible(anyOverdue);
    m_todayLabel->setVisible(anyToday);
    m_todayBox->setVisible(anyToday);
    // The notice gives way to the open field: with no tasks, a click on plus hides the notice and
    // shows the add row in its place.
    m_empty->setVisible(!anyOverdue && !anyToday && !m_addingTask);
    m_addRow->setVisible(m_addingTask);
}

// Read from the layout and not from the hash, because a QHash has no dependable order while the
// layout has the order on screen.
QList<ReminderRow*> SidebarTasksSection::overdueRows() const {
    QList<ReminderRow*> rows;
    for (int i = 0; i < m_overdueLayout->count(); ++i) {
        rows.append(static_cast<ReminderRow*>(m_overdueLayout->itemAt(i)->widget()));
    }
    return rows;
}

QList<ReminderRow*> SidebarTasksSection::todayRows() const {
    QList<ReminderRow*> rows;
    for (int i = 0; i < m_todayLayout->count(); ++i) {
        rows.append(static_cast<ReminderRow*>(m_todayLayout->itemAt(i)->widget()));
    }
    return rows;
}

// The one place that changes m_addingTask, so the flag and the visible row cannot drift apart.
void SidebarTasksSection::setAddingTask(bool adding) {
    if (adding == m_addingTask) {
        return;
    }
    m_addingTask = adding;
    refresh();
    if (adding) {
        // Comes after refresh(), which has made the field's row visible by then, so that typing
        // can start at once.
        m_field->setFocus();
    }
}

void SidebarTasksSection::submitTask() {
    const QString title = trimmedOfSpacesAndTabs(m_field->text());
    if (title.isEmpty()) {
        setAddingTask(false);
        return;
    }
    // The due date is the start of the current day, not the moment of typing: a task entered at
    // 15:40 is due on that day's first moment, usually 00:00.
    const QDateTime today = AppCalendar::current().startOfDay(Clock::shared().now());
    // Title and date are captured by value, so the work does not depend on the field, which is
    // emptied right below.
    startStateTask(m_state,
                   [title, today](AppState& state) { return state.createReminder(title, today, false); });
    m_field->clear();
    setAddingTask(false);
}
