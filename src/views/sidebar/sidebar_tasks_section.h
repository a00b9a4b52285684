#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class AppState;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class ReminderRow;
class SidebarActionButton;

// The sidebar's tasks: once access to the local to-do lists is granted and tasks are shown, the overdue
// tasks and those due today (a task due earlier today stands in both), and a field that adds a task
// due today; while access was never asked for, a button that asks; otherwise nothing, header included.
// Made once; the typed task stays while the rows follow the state.
class SidebarTasksSection final : public QWidget {
    Q_OBJECT

public:
    explicit SidebarTasksSection(AppState& state, QWidget* parent = nullptr);
    ~SidebarTasksSection() override;

    enum class Shown { nothing, access, tasks };
    [[nodiscard]] Shown shown() const;

    [[nodiscard]] QWidget* taskSection() const { return m_taskSection; }
    [[nodiscard]] QWidget* accessSection() const { return m_accessSection; }
    [[nodiscard]] QToolButton* addButton() const { return m_plus; }
    [[nodiscard]] QLabel* emptyLabel() const { return m_empty; }
    [[nodiscard]] QLabel* overdueLabel() const { return m_overdueLabel; }
    [[nodiscard]] QLabel* todayLabel() const { return m_todayLabel; }
    [[nodiscard]] QList<ReminderRow*> overdueRows() const;
    [[nodiscard]] QList<ReminderRow*> todayRows() const;
    [[nodiscard]] QWidget* addRow() const { return m_addRow; }
    [[nodiscard]] QLineEdit* taskField() const { return m_field; }
    [[nodiscard]] SidebarActionButton* showRemindersButton() const { return m_showReminders; }
    [[nodiscard]] bool isAddingTask() const { return m_addingTask; }

    // The field's Return: a title that is not blank once spaces and tabs are taken from its ends becomes a
    // task due today without a time; the field closes either way, and keeps a blank text.
    void submitTask();

private:
    void refresh();
    void restyle();
    void setAddingTask(bool adding);

    AppState& m_state;
    bool m_addingTask = false;
    QWidget* m_taskSection = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_plus = nullptr;
    QLabel* m_empty = nullptr;
    QLabel* m_overdueLabel = nullptr;
    QWidget* m_overdueBox = nullptr;
    QVBoxLayout* m_overdueLayout = nullptr;
    QHash<QString, ReminderRow*> m_overdueRows;
    QLabel* m_todayLabel = nullptr;
    QWidget* m_todayBox = nullptr;
    QVBoxLayout* m_todayLayout = nullptr;
    QHash<QString, ReminderRow*> m_todayRows;
    QWidget* m_addRow = nullptr;
    QLabel* m_addSymbol = nullptr;
    QLineEdit* m_field = nullptr;
    QWidget* m_accessSection = nullptr;
    QLabel* m_accessTitle = nullptr;
    SidebarActionButton* m_showReminders = nullptr;
    QLabel* m_accessCaption = nullptr;
};
