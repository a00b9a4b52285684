/*
 * Builds the main window's menus out of named actions and keeps their titles, check marks and
 * enabled state current. A command's object name ties it together: it is the key to its row in the
 * title table and to action(), which finds it again later. Populating creates the menus and their
 * actions without text and titles them at the end; the same retitling runs when the locale
 * changes. The text commands depend on the last focused widget, which followFocus records and
 * updateTextCommands reads.
 */
#include "app/app_menus.h"

#include "app/text_field_commands.h"
#include "foundation/locale_settings.h"
#include "foundation/text_chooser.h"
#include "logic/text_scale.h"
#include "logic/undo_command.h"
#include "services/quick_entry_controller.h"
#include "state/app_state.h"
#include "state/maintenance_controller.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace {

// One row per menu or command, looked up by object name; the name here must match the one given to
// addCommand or setObjectName.
struct Title {
    const char* name;
    const char16_t* japanese;
    const char16_t* english;
};

// clang-format off
constexpr Title kTitles[] = {
    {"menuFile", u"ファイル", u"File"},
    {"menuEdit", u"編集", u"Edit"},
    {"menuView", u"表示", u"View"},
    {"menuHelp", u"ヘルプ", u"Help"},
    {"menuWeekStart", u"週の始まり", u"First day of week"},
    {"checkForUpdates", u"アップデートを確認…", u"Check for Updates…"},
    {"newEvent", u"新しい予定", u"New Event"},
    {"eventFromText", u"テキストから予定を作成…", u"Create Event from Text…"},
    {"quickEntry", u"クイック入力…", u"Quick Entry…"},
    {"importEvents", u"書類・Webから予定をインポート…", u"Import Events from a Document or Web Page…"},
    {"goToToday", u"今日へ", u"Go to Today"},
    {"settings", u"設定…", u"Settings…"},
    {"quit", u"終了", u"Quit"},
    {"cut", u"カット", u"Cut"},
    {"copy", u"コピー", u"Copy"},
    {"paste", u"ペースト", u"Paste"},
    {"selectAll", u"すべてを選択", u"Select All"},
    {"commandPalette", u"コマンドパレット…", u"Command Palette…"},
    {"previousPeriod", u"前の期間へ", u"Previous Period"},
    {"nextPeriod", u"次の期間へ", u"Next Period"},
    {"viewMonth", u"月", u"Month"},
    {"viewWeek", u"週", u"Week"},
    {"viewDay", u"日", u"Day"},
    {"viewYear", u"年", u"Year"},
    {"viewAgenda", u"予定リスト", u"Agenda"},
    {"largerText", u"文字を大きく", u"Larger Text"},
    {"smallerText", u"文字を小さく", u"Smaller Text"},
    {"actualSize", u"標準サイズ", u"Actual Size"},
    {"weekStartsMonday", u"月曜", u"Monday"},
    {"weekStartsSunday", u"日曜", u"Sunday"},
    {"menuBarWindow", u"メニューバーウインドウ", u"Menu Bar Window"},
};
// clang-format on

QString titleOf(const QString& name) {
    for (const Title& title : kTitles) {
        if (name == QLatin1String(title.name)) {
            return L(QString::fromUtf16(title.japanese), QString::fromUtf16(title.english));
        }
    }
    // A name without a row is shown as it stands, so a forgotten title appears as, say, "newEvent"
    // in the menu.
    return name;
}

// The order counts: addEditMenu pairs these rows by index with its array of standard keys.
const std::pair<const char*, TextFieldCommands::Command> kTextCommands[] = {
    {"cut", TextFieldCommands::Command::cut},
    {"copy", TextFieldCommands::Command::copy},
    {"paste", TextFieldCommands::Command::paste},
    {"selectAll", TextFieldCommands::Command::selectAll},
};

}  // namespace

AppMenus::AppMenus(AppState& state, Hooks hooks, QObject* parent)
    : QObject(parent), m_state(state), m_hooks(std::move(hooks)) {
    connect(&LocaleSettings::shared(), &LocaleSettings::changed, this, &AppMenus::retitle);
    connect(&state, &AppState::eventsChanged, this, &AppMenus::retitleUndo);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { followFocus(now); });
    // focusChanged reports later moves only, so the widget focused by now is taken here. No action
    // exists yet, and updateTextCommands passes over the missing ones.
    followFocus(QApplication::focusWidget());
}

// The action belongs to this object, not to a menu, so one action can stand in two menus. It has
// no text until retitle runs. `run` must not be empty, since triggering calls it unchecked.
QAction* AppMenus::addCommand(const char* name, QKeySequence shortcut, std::function<void()> run) {
    auto* action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    // Commands work whether or not the main window has focus, as long as one of ours is active.
    action->setShortcutContext(Qt::ApplicationShortcut);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    m_actions.append(action);
    return action;
}

QAction* AppMenus::action(const QString& name) const {
    const auto found = std::find_if(m_actions.begin(), m_actions.end(),
                                    [&name](const QAction* action) { return action->objectName() == name; });
    // Null for an unknown name, and for every name until populate has added the commands.
    return found == m_actions.end() ? nullptr : *found;
}

// Meant to run once: a second call would add actions with the same names and shortcuts, and
// action() would go on finding the first ones.
void AppMenus::populate(QMenuBar* bar, QAction* undo) {
    // The lambdas capture the AppState behind this reference, not the local name, so they outlast
    // this call; the state has to outlive the actions.
    AppState& state = m_state;
    m_file = bar->addMenu(QString());
    m_file->setObjectName(QStringLiteral("menuFile"));
    // A counter rather than a flag: going from 3 to 4 is a change each time, so asking twice in a
    // row still counts as two requests.
    m_file->addAction(addCommand("newEvent", QKeySequence(Qt::CTRL | Qt::Key_N),
                                 [&state] { state.newEventRequest = state.newEventRequest.value() + 1; }));
    m_file->addAction(addCommand("eventFromText", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), [&state] {
        state.pasteToEventRequest = state.pasteToEventRequest.value() + 1;
    }));
    m_file->addAction(addCommand("quickEntry", QKeySequence(), [&state] { state.quickEntry().toggle(); }));
    m_file->addSeparator();
    m_file->addAction(addCommand("importEvents", QKeySequence(Qt::CTRL | Qt::Key_I),
                                 [&state] { state.openImportSheet(); }));
    m_file->addSeparator();
    QAction* today =
        addCommand("goToToday", QKeySequence(Qt::CTRL | Qt::Key_T), [&state] { state.goToToday(); });
    m_file->addAction(today);
    m_file->addSeparator();
    QAction* settings = addCommand("settings", QKeySequence(Qt::CTRL | Qt::Key_Comma), m_hooks.openSettings);
    // With an explicit role, macOS places the action in the application menu without Qt having to
    // guess from its translated text; the same goes for Quit below.
    settings->setMenuRole(QAction::PreferencesRole);
    m_file->addAction(settings);
    QAction* quit = addCommand("quit", QKeySequence(Qt::CTRL | Qt::Key_Q), m_hooks.quit);
    quit->setMenuRole(QAction::QuitRole);
    m_file->addAction(quit);

    addEditMenu(bar, undo);

    m_view = bar->addMenu(QString());
    m_view->setObjectName(QStringLiteral("menuView"));
    m_view->addAction(addCommand("commandPalette", QKeySequence(Qt::CTRL | Qt::Key_K),
                                 [&state] { state.showCommandPalette = !state.showCommandPalette.value(); }));
    m_view->addSeparator();
    m_view->addAction(addCommand("previousPeriod", QKeySequence(Qt::CTRL | Qt::Key_Left),
                                 [&state] { state.stepPeriod(-1); }));
    m_view->addAction(
        addCommand("nextPeriod", QKeySequence(Qt::CTRL | Qt::Key_Right), [&state] { state.stepPeriod(1); }));
    m_view->addAction(today);
    m_view->addSeparator();
    const std::pair<const char*, CalendarViewMode> modes[] = {
        {"viewMonth", CalendarViewMode::month},   {"viewWeek", CalendarViewMode::week},
        {"viewDay", CalendarViewMode::day},       {"viewYear", CalendarViewMode::year},
        {"viewAgenda", CalendarViewMode::agenda},
    };
    // The digits follow the order of `modes`: month gets Ctrl+1, week Ctrl+2, and so on to agenda
    // with Ctrl+5. Moving a row changes its shortcut.
    int digit = Qt::Key_1;
    for (const auto& [name, mode] : modes) {
        m_view->addAction(addCommand(name, QKeySequence(Qt::CTRL | Qt::Key(digit++)),
                                     [&state, mode = mode] { state.switchViewMode(mode); }));
    }
    m_view->addSeparator();
    // setShortcuts below replaces the key given here, which is why Ctrl++ is repeated in its list.
    QAction* larger = addCommand("largerText", QKeySequence(Qt::CTRL | Qt::Key_Plus),
                                 [&state] { state.stepFontScale(TextScale::kStep); });
    // Ctrl+= too: the key that carries "+" without Shift on most layouts.
    larger->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    m_view->addAction(larger);
    m_view->addAction(addCommand("smallerText", QKeySequence(Qt::CTRL | Qt::Key_Minus),
                                 [&state] { state.stepFontScale(-TextScale::kStep); }));
    m_view->addAction(addCommand("actualSize", QKeySequence(Qt::CTRL | Qt::Key_0),
                                 [&state] { state.fontScale = TextScale::kStandard; }));
    m_view->addSeparator();
    m_weekStart = m_view->addMenu(QString());
    m_weekStart->setObjectName(QStringLiteral("menuWeekStart"));
    // An action group is exclusive by default, so checking one weekday unchecks the other.
    m_weekStartGroup = new QActionGroup(this);
    for (const bool monday : {true, false}) {
        QAction* choice = addCommand(monday ? "weekStartsMonday" : "weekStartsSunday", QKeySequence(),
                                     [&state, monday] { state.chooseWeekStart(monday); });
        choice->setCheckable(true);
        choice->setChecked(state.weekStartsMonday.value() == monday);
        m_weekStartGroup->addAction(choice);
        m_weekStart->addAction(choice);
    }
    // Keeps the marks right when the week start changes elsewhere. setChecked does not emit
    // triggered, so this does not call chooseWeekStart again.
    connect(&state, &AppState::settingsChanged, this, [this] {
        action(QStringLiteral("weekStartsMonday"))->setChecked(m_state.weekStartsMonday.value());
        action(QStringLiteral("weekStartsSunday"))->setChecked(!m_state.weekStartsMonday.value());
    });
    if (m_hooks.showMenuBarWindow) {
        m_view->addSeparator();
        m_view->addAction(addCommand("menuBarWindow", QKeySequence(), m_hooks.showMenuBarWindow));
    }

    m_help = bar->addMenu(QString());
    m_help->setObjectName(QStringLiteral("menuHelp"));
    m_help->addAction(addCommand("checkForUpdates", QKeySequence(),
                                 [&state] { state.maintenance().checkForUpdates(false); }));
    // Last, because the menus and actions above were made with empty titles.
    retitle();
}

// Called between the File and View menus to get that order in the bar. A null `undo` leaves out
// its row and separator. The window's action does not join m_actions, so retitleUndo names it
// instead of the title table.
void AppMenus::addEditMenu(QMenuBar* bar, QAction* undo) {
    m_edit = bar->addMenu(QString());
    m_edit->setObjectName(QStringLiteral("menuEdit"));
    m_undo = undo;
    if (undo) {
        m_edit->addAction(undo);
        m_edit->addSeparator();
    }
    const QKeySequence keys[] = {QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste,
                                 QKeySequence::SelectAll};
    for (std::size_t i = 0; i < std::size(kTextCommands); ++i) {
        const auto [name, command] = kTextCommands[i];
        // The field is looked up when the command runs, so it is the one focused last by then, not
        // the one at building time.
        QAction* action = addCommand(name, keys[i], [this, command = command] {
            TextFieldCommands::perform(TextFieldCommands::fieldOf(m_focus), command);
        });
        // A focused text field takes these keys itself; the menu's keys act in this window only.
        action->setShortcutContext(Qt::WindowShortcut);
        m_edit->addAction(action);
    }
    // The field can change while the focus stays put, so availability is worked out afresh just
    // before the menu opens.
    connect(m_edit, &QMenu::aboutToShow, this, &AppMenus::updateTextCommands);
    updateTextCommands();
}

void AppMenus::followFocus(QWidget* now) {
    // Opening a menu moves the focus to the menu bar or the menu: the commands stay with the field.
    if (!now || qobject_cast<QMenuBar*>(now) || qobject_cast<QMenu*>(now)) {
        return;
    }
    // Reached only for a real widget outside the menus. When the focus goes to nothing, the
    // previous widget stays; being a QPointer, m_focus turns null if that widget is deleted.
    m_focus = now;
    updateTextCommands();
}

void AppMenus::updateTextCommands() {
    QWidget* field = TextFieldCommands::fieldOf(m_focus);
    for (const auto& [name, command] : kTextCommands) {
        // The actions are missing while the constructor runs and until addEditMenu has made them.
        if (QAction* found = action(QLatin1String(name))) {
            found->setEnabled(TextFieldCommands::isAvailable(field, command));
        }
    }
}

void AppMenus::retitle() {
    for (QAction* action : std::as_const(m_actions)) {
        action->setText(titleOf(action->objectName()));
    }
    for (QMenu* menu : {m_file.data(), m_edit.data(), m_view.data(), m_weekStart.data(), m_help.data()}) {
        // The locale can change before populate has run, when these pointers are still null.
        if (menu) {
            menu->setTitle(titleOf(menu->objectName()));
        }
    }
    retitleUndo();
}

// Runs on eventsChanged as well as on a retitle, since the text depends on both the last undoable
// change and the language.
void AppMenus::retitleUndo() {
    if (m_undo) {
        m_undo->setText(undoCommandTitle(m_state.lastUndo.value()));
    }
}
