#pragma once

#include "models/calendar_event.h"
#include "models/new_event_time.h"
#include "models/parsed_event.h"
#include "state/editor_dialog.h"
#include "views/style/language_texts.h"

#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <optional>

class AppState;
class ChevronMenuButton;
class EventDateField;
class EventEditorActions;
class EventEditorModel;
class EventTitleField;
class MiniMapView;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;
class SegmentedPicker;
class ToggleSwitch;

// The event editor: a window-modal dialog over the main window, 600 wide, with a header in the
// calendar's colour holding the title, a scrolling form of twenty slots, and a footer of buttons. It
// shows one `EventEditorModel` and follows its changes; the questions a save needs are message boxes that
// do not block the event loop. When the model is done (or the user cancels), `onDismiss` runs; the owner
// closes the dialog.
class EventEditView final : public QDialog {
    Q_OBJECT

public:
    struct Inputs {
        std::optional<CalendarEvent> event;
        QDateTime initialDate;
        NewEventTime initialTime = NewEventTime::editorsHour;
        std::optional<ParsedEvent> prefill;
        std::function<void()> onDismiss;  // none: the dialog closes itself
    };

    // `actions` null: changes go to the state itself (tests record them instead).
    EventEditView(AppState& state, Inputs inputs, QWidget* parent = nullptr,
                  EventEditorActions* actions = nullptr);
    ~EventEditView() override;

    // The main window's maker of the editor sheet: the editor of `event`, or of a new event starting from
    // `initialDate` as `initialTime` says, filled from `prefill`; `onDismiss` runs once when it is done.
    [[nodiscard]] static QDialog* make(AppState& state, const std::optional<CalendarEvent>& event,
                                       const QDateTime& initialDate, NewEventTime initialTime,
                                       const std::optional<ParsedEvent>& prefill,
                                       std::function<void()> onDismiss, QWidget* parent);

    [[nodiscard]] EventEditorModel& model() const { return *m_model; }

    // The sheet's height: 750, but never more than the screen's available height less the window frame.
    [[nodiscard]] static int sheetHeight(int availableHeight, int frameHeight);
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 750;

    // --- Frame ---------------------------------------------------------------------------------------------
    [[nodiscard]] QWidget* header() const { return m_header; }
    [[nodiscard]] QLabel* headerLabel() const { return m_headerLabel; }
    [[nodiscard]] QToolButton* templatesMenuButton() const { return m_templatesButton; }
    [[nodiscard]] EventTitleField* titleField() const { return m_titleField; }
    [[nodiscard]] QLabel* titlePlaceholder() const { return m_titlePlaceholder; }
    [[nodiscard]] QToolButton* deleteButton() const { return m_deleteButton; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancelButton; }
    [[nodiscard]] QPushButton* saveButton() const { return m_saveButton; }
    [[nodiscard]] QWidget* savingOverlay() const { return m_savingOverlay; }
    [[nodiscard]] QScrollArea* scrollArea() const { return m_scroll; }

    // --- Slots: 1 to 20, top to bottom
    // ----------------------------------------------------------------------- The slot's frame (its content
    // and trailing divider); hidden while its rule says so.
    [[nodiscard]] QWidget* slotFrame(int slot) const { return m_slots.value(slot); }
    // Where a slot's content goes; the slots of the guests, conflicts, meetings, travel time and copies
    // are empty frames that their own rows fill.
    [[nodiscard]] QVBoxLayout* slotBody(int slot) const { return m_slotBodies.value(slot); }
    // The slots shown now, in order: those whose rule holds and whose row is there.
    [[nodiscard]] QList<int> visibleSlots() const;
    // Re-applies the show rules, after a row was put into an empty slot.
    void showSlots();
    // A form row: the symbol (tinted with the calendar's colour), the content, then space; padded
    // `padding` at the top and the bottom. An empty symbol keeps its column.
    QWidget* formRow(const QString& symbol, QWidget* content, Qt::Alignment alignment, int padding);

    // --- Rows ----------------------------------------------------------------------------------------------
    [[nodiscard]] SegmentedPicker* allDayPicker() const { return m_allDayPicker; }
    [[nodiscard]] EventDateField* startField() const { return m_startField; }
    [[nodiscard]] EventDateField* endField() const { return m_endField; }
    [[nodiscard]] QWidget* repeatRows() const { return m_repeatRows; }
    [[nodiscard]] ChevronMenuButton* alertMenuButton() const { return m_alertButton; }
    [[nodiscard]] QLineEdit* locationField() const { return m_locationField; }
    [[nodiscard]] QToolButton* openInMapsButton() const { return m_openInMaps; }
    [[nodiscard]] MiniMapView* miniMap() const { return m_miniMap; }
    [[nodiscard]] ChevronMenuButton* calendarMenuButton() const { return m_calendarButton; }
    [[nodiscard]] QLabel* fixedCalendarLabel() const { return m_fixedCalendar; }
    [[nodiscard]] QLabel* recreationWarning() const { return m_recreationWarning; }
    [[nodiscard]] QLabel* readOnlyFileNote() const { return m_readOnlyFileNote; }
    [[nodiscard]] QPlainTextEdit* notesEdit() const { return m_notes; }
    // Guests: the chips (the area hides without guests), the address field and its add button.
    [[nodiscard]] QWidget* guestChipArea() const { return m_guestChips; }
    [[nodiscard]] QList<QWidget*> guestChips() const;
    [[nodiscard]] QLineEdit* guestInput() const { return m_guestInput; }
    [[nodiscard]] QToolButton* addGuestButton() const { return m_addGuest; }
    // The own reply: "Going", "Maybe", "Not going"; empty when the row is not built.
    [[nodiscard]] const QList<QPushButton*>& replyButtons() const { return m_replyButtons; }
    // The overlap banner's details (title, rows, open slots), rebuilt after every check.
    [[nodiscard]] QWidget* conflictDetails() const { return m_conflictDetails; }
    [[nodiscard]] QPushButton* joinButton() const { return m_joinButton; }
    [[nodiscard]] ToggleSwitch* zoomSwitch() const { return m_zoomSwitch; }
    [[nodiscard]] ToggleSwitch* googleMeetSwitch() const { return m_meetSwitch; }
    [[nodiscard]] ChevronMenuButton* travelMenuButton() const { return m_travelButton; }
    // Copies: one menu per offered calendar, keyed by calendar key; the notice of a mirrored event.
    [[nodiscard]] const QHash<QString, ChevronMenuButton*>& mirrorMenus() const { return m_mirrorMenus; }
    [[nodiscard]] QLabel* mirroredNotice() const { return m_mirroredNotice; }
    // The name alert of "Save this as a template…", or null while it is closed.
    [[nodiscard]] QInputDialog* templateNameAlert() const { return m_templateAlert; }

    // --- Questions: the box on screen, or null
    // ---------------------------------------------------------------
    [[nodiscard]] QMessageBox* deleteConfirmBox() const { return m_deleteBox; }
    [[nodiscard]] QMessageBox* inviteConfirmBox() const { return m_inviteBox; }
    [[nodiscard]] QMessageBox* recurrenceScopeBox() const { return m_scopeBox; }
    [[nodiscard]] QMessageBox* discardConfirmBox() const { return m_discardBox; }

    // The place waits this long after the last keystroke before the map looks it up.
    static constexpr int kMapQueryDelayMs = 500;

public Q_SLOTS:
    // Escape and the window's close: the same as "Cancel".
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildFrame();
    QWidget* buildHeader();
    QWidget* buildFooter();
    void buildSlots(QVBoxLayout* form);
    QWidget* addSlot(QVBoxLayout* form, int slot, QWidget* content, bool divider);
    [[nodiscard]] bool slotHasContent(int slot) const;
    QWidget* dateTimeRow();
    QWidget* repeatRow();
    QWidget* alertRow();
    QWidget* locationRow();
    QWidget* mapRow();
    QWidget* calendarRow();
    QWidget* notesRow();
    QWidget* guestsRow();
    QWidget* guestChip(const Attendee& guest);
    void showGuests();
    QWidget* replyRow();
    QWidget* conflictBannerRow();
    void showConflicts();
    QWidget* meetingLinkRow();
    QWidget* switchRow(const LanguageTexts::Pair& title, QWidget* badge, const LanguageTexts::Pair& help,
                       const QColor& tint, ToggleSwitch** toggle, QLabel** helpLine);
    QWidget* travelTimeRow();
    void showMeetings();
    QWidget* mirrorsRow();
    void showMirrors();
    void fillTemplatesMenu();
    void showTemplateAlert();

    void dismiss();
    void followModel();
    void showTitle();
    void showSchedule();
    void showRepeatRules();
    void fillAlertMenu();
    void showAlert();
    void showDetails();
    void showCalendar();
    void fillCalendarMenu();
    void showSaving();
    void showDialogs();
    void tint();
    // A filled circle of the calendar's colour.
    [[nodiscard]] static QPixmap dotPixmap(const QColor& color, int size, qreal ratio);
    // The calendar's colour; the accent for a new event without a calendar.
    [[nodiscard]] QColor calendarTint() const;
    void passLocationToMap();
    QMessageBox* openQuestion(EditorDialog (EventEditorModel::*question)() const, const QString& objectName,
                              QPointer<QMessageBox>* shown);

    AppState& m_state;
    EventEditorModel* m_model;
    std::function<void()> m_onDismiss;
    bool m_dismissed = false;

    QWidget* m_header = nullptr;
    QLabel* m_headerDot = nullptr;
    QLabel* m_headerLabel = nullptr;
    QToolButton* m_templatesButton = nullptr;
    EventTitleField* m_titleField = nullptr;
    QLabel* m_titlePlaceholder = nullptr;
    QScrollArea* m_scroll = nullptr;
    QToolButton* m_deleteButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QWidget* m_savingOverlay = nullptr;
    QHash<int, QWidget*> m_slots;
    QHash<int, QVBoxLayout*> m_slotBodies;
    QList<std::pair<QLabel*, QString>> m_symbols;  // tinted with the calendar's colour

    SegmentedPicker* m_allDayPicker = nullptr;
    EventDateField* m_startField = nullptr;
    EventDateField* m_endField = nullptr;
    QWidget* m_repeatRows = nullptr;
    bool m_repeatRowsStale = false;
    ChevronMenuButton* m_alertButton = nullptr;
    QLineEdit* m_locationField = nullptr;
    QToolButton* m_openInMaps = nullptr;
    QWidget* m_mapHolder = nullptr;
    MiniMapView* m_miniMap = nullptr;
    QTimer* m_mapDelay = nullptr;
    ChevronMenuButton* m_calendarButton = nullptr;
    QLabel* m_fixedCalendar = nullptr;
    QLabel* m_recreationWarning = nullptr;
    QLabel* m_readOnlyFileNote = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QWidget* m_guestChips = nullptr;
    QList<Attendee> m_shownGuests;
    QLineEdit* m_guestInput = nullptr;
    QToolButton* m_addGuest = nullptr;
    QList<QPushButton*> m_replyButtons;
    QWidget* m_conflictHolder = nullptr;
    QWidget* m_conflictDetails = nullptr;
    QPushButton* m_joinButton = nullptr;
    ToggleSwitch* m_zoomSwitch = nullptr;
    QLabel* m_zoomHelp = nullptr;
    ToggleSwitch* m_meetSwitch = nullptr;
    QLabel* m_meetHelp = nullptr;
    ChevronMenuButton* m_travelButton = nullptr;
    QWidget* m_mirrorRows = nullptr;
    QHash<QString, ChevronMenuButton*> m_mirrorMenus;
    QStringList m_mirrorOrder;
    QLabel* m_mirroredNotice = nullptr;
    QPointer<QInputDialog> m_templateAlert;

    QPointer<QMessageBox> m_deleteBox;
    QPointer<QMessageBox> m_inviteBox;
    QPointer<QMessageBox> m_scopeBox;
    QPointer<QMessageBox> m_discardBox;
};
