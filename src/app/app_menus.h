#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class AppState;
class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QWidget;

// The main window's menus: File, Edit, View and Help, each command acting on the state object. Every title
// comes from the text chooser and follows a change of the interface language at once. A command that
// stands in two menus ("Go to Today", the window's undo) is one action, so that its shortcut stays
// unambiguous. The Edit menu's Undo is named after the change it takes back; its Cut, Copy, Paste and
// Select All act on the text field that has (or last had) the keyboard focus.
class AppMenus final : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void()> openSettings;
        std::function<void()> quit;
        // Present only when the desktop has no tray to open the menu-bar window from.
        std::function<void()> showMenuBarWindow;
    };

    AppMenus(AppState& state, Hooks hooks, QObject* parent = nullptr);

    // Fills `bar` with the menus; `undo` is the window's own undo action, which the Edit menu shows and
    // names (the window decides when it is enabled).
    void populate(QMenuBar* bar, QAction* undo);
    // The action of a command by its object name ("newEvent", "goToToday", "viewWeek", ...).
    [[nodiscard]] QAction* action(const QString& name) const;

private:
    QAction* addCommand(const char* name, QKeySequence shortcut, std::function<void()> run);
    void addEditMenu(QMenuBar* bar, QAction* undo);
    void retitle();
    void retitleUndo();
    void followFocus(QWidget* now);
    void updateTextCommands();

    AppState& m_state;
    Hooks m_hooks;
    QList<QAction*> m_actions;
    QPointer<QMenu> m_file;
    QPointer<QMenu> m_edit;
    QPointer<QAction> m_undo;
    QPointer<QWidget> m_focus;  // the widget that has (or last had) the focus, outside the menus
    QPointer<QMenu> m_view;
    QPointer<QMenu> m_weekStart;
    QPointer<QMenu> m_help;
    QActionGroup* m_weekStartGroup = nullptr;
};
