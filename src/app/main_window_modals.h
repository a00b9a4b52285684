#pragma once

#include "models/calendar_event.h"
#include "models/new_event_time.h"
#include "models/parsed_event.h"

#include <QDateTime>
#include <QDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class AppState;
class MainWindow;
class QAction;
class QWidget;

// The main window's window-wide sheets, questions and alerts, shown as window-modal dialogs opened with
// `open()`, so that the event loop runs on: the event editor, the slot finder, paste-to-event and the
// document import while their flags are set, the "Error" alert while the state holds an error message,
// and the question of the scope of a dragged occurrence of a repeating event while one is parked.
//
// One sheet is up at a time: a sheet asked for while another is up opens on the turn after that one
// closed (so the paste sheet's hand-over reaches the editor once the paste sheet has gone). A sheet
// whose flag goes down is closed without its dismissal. Escape and the window's close button end a
// sheet through `QDialog::reject()`, which stands for the content's own Cancel: however a sheet ends,
// the dismissal handed to its maker has run once by then (a content whose Cancel does more than
// dismiss overrides `reject()`).
class MainWindowModals final : public QObject {
    Q_OBJECT

public:
    using Dismissal = std::function<void()>;

    // What makes each sheet's and overlay's content, installed by the application. A maker that is
    // not installed shows nothing and puts its flag back down.
    struct Makers {
        // The editor of `event` (none: a new event starting from `initialDate` as `initialTime` says,
        // filled from `prefill` when there is one).
        std::function<QDialog*(AppState& state, const std::optional<CalendarEvent>& event,
                               const QDateTime& initialDate, NewEventTime initialTime,
                               const std::optional<ParsedEvent>& prefill, Dismissal onDismiss,
                               QWidget* parent)>
            editor;
        std::function<QDialog*(AppState& state, Dismissal onDismiss, QWidget* parent)> slotFinder;
        // `onOpenEditor` closes the paste sheet and opens the editor filled with the parsed event.
        std::function<QDialog*(AppState& state, std::function<void(const ParsedEvent&)> onOpenEditor,
                               Dismissal onDismiss, QWidget* parent)>
            pasteToEvent;
        std::function<QDialog*(AppState& state, Dismissal onDismiss, QWidget* parent)> documentImport;
        // The overlays: widgets laid over the whole window, which take its full size.
        // `onOpenEditor`: a new event (filled from the parsed sentence when there is one);
        // `onOpenExistingEvent`: shows the event's day and opens it; each closes the palette first.
        std::function<QWidget*(AppState& state,
                               std::function<void(const std::optional<ParsedEvent>&)> onOpenEditor,
                               std::function<void(const CalendarEvent&)> onOpenExistingEvent,
                               Dismissal onClose, QWidget* parent)>
            commandPalette;
        // The chart itself; the window frames it in a card over a dimmed backdrop.
        std::function<QWidget*(AppState& state, const QString& symbol, Dismissal onDismiss, QWidget* parent)>
            stockChart;
    };

    enum class Sheet { editor, slotFinder, pasteToEvent, documentImport };

    MainWindowModals(AppState& state, MainWindow& window);

    void setMakers(Makers makers);
    [[nodiscard]] const Makers& makers() const { return m_makers; }
    // An application command that keeps its shortcut while a dialog is up over the window: a sheet, a
    // question or an alert, whoever opened it (a window-modal dialog blocks the window's menus, and with
    // them their shortcuts).
    void addSheetAction(QAction* action);

    // The sheet on screen, or null, and which it is.
    [[nodiscard]] QDialog* sheet() const { return m_sheet; }
    [[nodiscard]] std::optional<Sheet> shownSheet() const;

Q_SIGNALS:
    void makersInstalled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // The box on screen, or null.
    [[nodiscard]] QMessageBox* errorAlert() const { return m_errorAlert; }
    [[nodiscard]] QMessageBox* scopeQuestion() const { return m_scopeQuestion; }

private:
    // Closes the sheet whose flag went down; opens the first sheet asked for when none is up.
    void followSheets();
    [[nodiscard]] bool isAskedFor(Sheet sheet) const;
    void putFlagDown(Sheet sheet);
    [[nodiscard]] QDialog* make(Sheet sheet, Dismissal onDismiss);
    // What a sheet's content calls when it is done, or what runs when Escape or the window's close
    // button ended it.
    void dismiss(Sheet sheet);
    void sheetEnded();

    void showErrorMessage();
    void askScopeOfPendingMove();
    // A parked move that no answer took is cancelled: its old times come back and the period reloads.
    void cancelUnansweredMove();

    AppState& m_state;
    MainWindow& m_window;
    Makers m_makers;
    QList<QPointer<QAction>> m_sheetActions;
    QPointer<QDialog> m_sheet;
    Sheet m_sheetKind = Sheet::editor;
    bool m_closingSheet = false;     // the sheet on screen is being closed because its flag went down
    bool m_waitForNextTurn = false;  // a sheet ended in this turn: the next one opens on the next turn
    bool m_following = false;
    bool m_followAgain = false;
    QPointer<QMessageBox> m_errorAlert;
    QPointer<QMessageBox> m_scopeQuestion;
};
