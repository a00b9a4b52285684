#pragma once

#include "logic/editor_slots.h"
#include "logic/editor_title_schedule.h"
#include "logic/mirror_planner.h"
#include "logic/slot_finder.h"
#include "models/calendar_event.h"
#include "models/calendar_info.h"
#include "models/event_alert.h"
#include "models/event_draft.h"
#include "models/meeting_link.h"
#include "models/new_event_time.h"
#include "models/parsed_event.h"
#include "models/recurrence_rule.h"
#include "models/repeat_scope.h"
#include "state/editor_dialog.h"
#include "state/model_field.h"
#include "state/pending_google_writes.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class AppState;
class EventEditorActions;

// The last overlap check of the editor: the loaded events the edited range overlaps (in start order,
// each appointment once), up to three free slots of the same length to move to, and the key of the
// inputs they were computed from.
struct EditorConflictResult {
    QList<CalendarEvent> conflicts;
    QList<TimeInterval> slots;
    QString key;

    bool operator==(const EditorConflictResult&) const = default;
};

// The event editor without its widgets: what it was opened on, the form's state, the values derived
// from it, and the operations that fill the state, turn it into a draft and save or delete the event
// through the application state. One model per opening of the editor; the form reads and writes its
// fields and listens to its signals. Main thread only.
class EventEditorModel final : public QObject {
    Q_OBJECT

    template <typename Owner, typename T>
    friend class ModelField;
    template <typename T>
    using Field = ModelField<EventEditorModel, T>;

public:
    // `actions` null: the model carries out its changes through `app` itself. The model starts with the
    // initial values of its fields; the form runs loadInitialState() when it is first shown.
    EventEditorModel(AppState& app, std::optional<CalendarEvent> event, QDateTime initialDate,
                     NewEventTime initialTime, std::optional<ParsedEvent> prefill,
                     EventEditorActions* actions = nullptr, QObject* parent = nullptr);
    ~EventEditorModel() override;

    // --- What the editor was opened on -----------------------------------------------------------------
    [[nodiscard]] AppState& app() const { return m_app; }
    using QObject::event;  // Qt's handler, which the accessor below would otherwise hide
    [[nodiscard]] const std::optional<CalendarEvent>& event() const { return m_event; }
    [[nodiscard]] const QDateTime& initialDate() const { return m_initialDate; }
    [[nodiscard]] const std::optional<ParsedEvent>& prefill() const { return m_prefill; }

    // --- The form's state, by group ---------------------------------------------------------------------
    // titleChanged
    Field<QString> summary{*this, &EventEditorModel::titleChanged};  // the title as typed
    Field<std::optional<ParsedEvent>> titleParsed{*this, &EventEditorModel::titleChanged};
    Field<QString> titleParsedFrom{*this, &EventEditorModel::titleChanged};  // the text of `titleParsed`
    // scheduleChanged
    Field<bool> isAllDay{*this, &EventEditorModel::scheduleChanged, false};
    Field<QDateTime> start;  // all-day: the first day
    Field<QDateTime> end;    // all-day: the last day, inclusive
    // The end was set on purpose (end field, template, prefill, parsed title): a new start keeps the length.
    Field<bool> endEdited{*this, &EventEditorModel::scheduleChanged, false};
    // The user changed all-day, start or end by hand: a parsed title no longer moves the day.
    Field<bool> scheduleEdited{*this, &EventEditorModel::scheduleChanged, false};
    // detailsChanged
    Field<QString> location{*this, &EventEditorModel::detailsChanged};
    Field<QString> notes{*this, &EventEditorModel::detailsChanged};                      // plain text
    Field<QList<RecurrenceRule>> recurrences{*this, &EventEditorModel::detailsChanged};  // never `none`
    Field<EventAlert> alert{*this, &EventEditorModel::detailsChanged, EventAlert::calendarDefault()};
    // Travel time before a new event: 0 none, -1 measured from the home base, else fixed minutes.
    Field<int> travelMinutes{*this, &EventEditorModel::detailsChanged, 0};
    // calendarChanged
    Field<QString> targetCalendarKey{*this, &EventEditorModel::calendarChanged};  // "account::calendar"
    // Calendar key to a flag that makes the copy private; a calendar without an entry gets no copy.
    Field<QMap<QString, bool>> mirrorSelections{*this, &EventEditorModel::calendarChanged};
    // meetingChanged
    Field<bool> isZoomMeeting{*this, &EventEditorModel::meetingChanged, false};
    Field<bool> addGoogleMeet{*this, &EventEditorModel::meetingChanged, false};
    // attendeesChanged
    Field<QList<Attendee>> attendees{*this, &EventEditorModel::attendeesChanged};
    Field<QString> newAttendeeEmail{*this, &EventEditorModel::attendeesChanged};
    // conflictChanged
    Field<EditorConflictResult> conflict{*this, &EventEditorModel::conflictChanged};
    // dialogsChanged
    Field<bool> saving{*this, &EventEditorModel::dialogsChanged, false};  // a save or deletion runs
    Field<bool> showDeleteConfirm{*this, &EventEditorModel::dialogsChanged, false};
    Field<bool> showRecurrenceScope{*this, &EventEditorModel::dialogsChanged, false};
    Field<bool> showInviteConfirm{*this, &EventEditorModel::dialogsChanged, false};
    // The answer to the invitation question, kept for the repeat question that may follow.
    Field<bool> sendInvites{*this, &EventEditorModel::dialogsChanged, false};
    Field<bool> showSaveTemplate{*this, &EventEditorModel::dialogsChanged, false};
    Field<QString> templateName{*this, &EventEditorModel::dialogsChanged};
    Field<bool> showDiscardConfirm{*this, &EventEditorModel::dialogsChanged, false};

    // --- Derived values, computed when read ---------------------------------------------------------------
    [[nodiscard]] bool isEditing() const { return m_event.has_value(); }
    // The meeting the edited event links to; none for a new event.
    [[nodiscard]] std::optional<MeetingLink> existingMeetingLink() const;
    // Google Meet and Zoom are offered for Google calendars only: a local calendar keeps neither, and a
    // new event without a calendar gets no Meet link.
    [[nodiscard]] bool canAddGoogleMeet() const;
    [[nodiscard]] bool canCreateZoomMeeting() const;
    // The first calendar of the state whose key is `targetCalendarKey`, writable or not.
    [[nodiscard]] std::optional<CalendarInfo> targetCalendar() const;
    // The tint of the form: "#RRGGBB"; none for a new event without a calendar, which takes the accent
    // colour (Highlight).
    [[nodiscard]] std::optional<QString> calendarColorHex() const;
    [[nodiscard]] QString calendarName() const;

    // --- Filling the state, the schedule and the draft ----------------------------------------------------
    // Fills the state from the event, else the prefill, else the initial date, then runs the first
    // overlap check.
    void loadInitialState();
    // The key of the calendar for a new event: the default account's primary calendar, else the first
    // calendar, among the writable ones; empty when there is none.
    [[nodiscard]] QString defaultTargetCalendar() const;
    // Sets the start and moves the end: an all-day end never before the start; a timed end by the old
    // length once the end was set or the event exists, else by the default duration.
    void startChanged(const QDateTime& newStart);
    // The date and time controls' setters: each marks the schedule as edited by hand.
    void editStart(const QDateTime& newStart);
    void editEnd(const QDateTime& newEnd);
    void editAllDay(bool allDay);
    // The event as it is saved. Notes and alert the user left as loaded go out as stored, so that HTML
    // notes and several alerts survive a save; a changed alert replaces only the one shown.
    [[nodiscard]] EventDraft buildDraft() const;

    // --- Saving and deleting ------------------------------------------------------------------------------
    // Whether the set of guest addresses (ignoring case) differs from the event's.
    [[nodiscard]] bool guestsChanged() const;
    // Whether saving asks if the guests are to be told: never without guests or for a local calendar.
    [[nodiscard]] bool needsInviteConfirm() const;
    [[nodiscard]] bool zoomRequested() const;
    // The copies to make, ordered by calendar key.
    [[nodiscard]] QList<MirrorPlanner::Target> mirrorTargets() const;
    // The message that refuses to save or delete an event of a subscription or a read-only calendar.
    [[nodiscard]] std::optional<QString> readOnlyRefusal() const;

    // "Create" / "Save" (enabled while canSave()) and Return: commits the parsed title, then asks the
    // invitation question or saves without telling the guests. Ignored while a save runs.
    void requestSave();
    // The editor closes (dismissRequested) once anything was written; when nothing was, it stays open
    // as typed and the state's error message says why.
    QCoro::Task<> save(bool notifyGuests);
    QCoro::Task<> saveWithScope(RepeatScope scope);
    // Books travel time before a new event in `calendar`, when a place and a travel time are set.
    QCoro::Task<> addTravelTime(CalendarInfo calendar);
    // "Delete": refuses a read-only event at once, else asks for confirmation.
    void requestDelete();
    // Deletes the edited event; for an occurrence of a series over `scope`.
    QCoro::Task<> deleteEvent(RepeatScope scope = RepeatScope::thisEvent);

    // "Cancel" or Escape: closes at once while the form holds what was loaded, else asks first whether
    // the changes are to be discarded.
    void requestCancel();
    // The user changed the form since it was loaded: the event's values, or a new event's initial ones.
    // The calendar the editor picks by itself once the calendars are known is no change.
    [[nodiscard]] bool hasUnsavedChanges() const;
    [[nodiscard]] EditorDialog discardConfirmDialog() const;

    [[nodiscard]] EditorDialog deleteConfirmDialog() const;
    [[nodiscard]] EditorDialog inviteConfirmDialog() const;
    [[nodiscard]] EditorDialog recurrenceScopeDialog() const;
    // A button of a dialog: closes the dialog and runs its action.
    QCoro::Task<> perform(EditorDialog::Action action);

    // --- The rules of the form -------------------------------------------------------------------------
    // The title holds nothing but spaces and tabs (the ideographic space too); a line break is text.
    [[nodiscard]] bool isTitleBlank() const;
    // "Create" / "Save" is enabled: the title is not blank and no save runs.
    [[nodiscard]] bool canSave() const;
    // Return in the title field: commits the parsed title, then saves as the button does, under the
    // same conditions.
    void submitFromTitle();
    // The place without spaces and tabs at either end.
    [[nodiscard]] QString trimmedLocation() const;
    // What decides which slots of the form are shown.
    [[nodiscard]] EditorSlotConditions slotConditions() const;
    // The calendar of an occurrence of a series, of a mirrored copy or of an event the user cannot write
    // is shown, not chosen.
    [[nodiscard]] bool calendarIsFixed() const;
    // Why the event cannot be changed, shown under its calendar, when it is not the calendar's doing: its
    // local file is not UTF-8.
    [[nodiscard]] std::optional<QString> readOnlyFileNote() const;
    // The target's account, shown beside a name that another writable calendar shares.
    [[nodiscard]] std::optional<QString> calendarAddressNote() const;
    // The edited event would be made anew in the chosen calendar (its link changes).
    [[nodiscard]] bool showsRecreationWarning() const;
    // The repeat row's edits; none touches the schedule or its flags.
    void setOnlyRepeatRule(RecurrenceRule rule);
    void addRepeatRule(RecurrenceRule rule);
    void replaceRepeatRule(qsizetype index, RecurrenceRule rule);
    void removeRepeatRule(qsizetype index);

    // --- Guests and the own reply -------------------------------------------------------------------------
    // Whether the guest field holds more than spaces and tabs: the add button is offered.
    [[nodiscard]] bool canAddAttendee() const;
    // Adds the typed address, trimmed and lower-cased, and empties the field; true when it was added
    // (the field then keeps the focus). An address without "@" or "." or already listed (in any case)
    // is refused silently.
    bool addAttendee();
    // Removes every guest whose address equals this one's exactly.
    void removeAttendee(const Attendee& guest);
    // The own reply of an existing event on which the user is a guest, sent at once for the event as
    // stored. The editor closes when the reply went out and stays open when it failed.
    QCoro::Task<> sendReply(AttendeeResponse response);

    // --- Overlaps and open slots --------------------------------------------------------------------------
    // Brings `conflict` up to date: nothing is searched while the key of its inputs is unchanged. Runs
    // after loading and on every change of the schedule and of the loaded events.
    void recheckConflicts();
    // The key of the check's inputs: start, end, all-day, the event's id and the generation of the
    // loaded events.
    [[nodiscard]] QString conflictKey() const;
    // A slot's button: its times on the event's own day, else its date and start time.
    [[nodiscard]] QString openSlotLabel(const TimeInterval& slot) const;
    // Moves the event to the slot; the schedule does not count as edited by hand.
    void moveToSlot(const TimeInterval& slot);
    // How many lists of loaded events the editor has seen since it opened.
    [[nodiscard]] quint64 eventsGeneration() const { return m_eventsGeneration; }

    // --- Meetings -----------------------------------------------------------------------------------------
    // "Join": opens the existing meeting link when it is a web address, else says it cannot.
    void joinMeeting();
    // The travel-time menu: the stored value and its label, in menu order.
    [[nodiscard]] static QList<std::pair<int, QString>> travelChoices();

    // --- Copies in other calendars -------------------------------------------------------------------------
    // The calendars a new event can be copied to: the writable Google calendars other than the target;
    // none for a local target, which takes no copies.
    [[nodiscard]] QList<CalendarInfo> mirrorCandidates() const;
    // The label of a candidate's menu: "Do not add", "Add with the details" or "Add as private".
    [[nodiscard]] QString mirrorChoiceTitle(const QString& calendarKey) const;
    void clearMirrorChoice(const QString& calendarKey);
    void setMirrorChoice(const QString& calendarKey, bool masked);

    // --- Templates ----------------------------------------------------------------------------------------
    // Fills the title, place, all-day flag, Zoom wish and (for a timed template) the end.
    void applyTemplate(const EventTemplate& eventTemplate);
    // "Save this as a template…": the name alert opens with the title.
    void beginSaveTemplate();
    // The alert's "Save": the form becomes a template at the end of the state's list, written to disk.
    void saveAsTemplate();
    void cancelTemplateName();

    // --- The title read as a sentence -------------------------------------------------------------------
    // A committed change of a new event's title: what the parser finds fills the form. The schedule and
    // the repeat rules follow what the whole title names now.
    void applyTitleParse(const QString& text);
    // The end of title editing and every save: the title loses the words the parser consumed, unless some
    // of them named a part of the schedule that the user set by hand.
    void commitParsedTitle();

Q_SIGNALS:
    void changed();  // after any of the groups below
    void titleChanged();
    void scheduleChanged();
    void detailsChanged();
    void calendarChanged();  // also when the state's calendars change
    void meetingChanged();   // also when the Zoom connection changes
    void attendeesChanged();
    void conflictChanged();
    void dialogsChanged();
    // The editor is done: its owner closes it.
    void dismissRequested();
    // The question whether to discard the changes was answered with "Keep Editing".
    void discardDeclined();

private:
    // What the user can change in the form, compared to tell whether anything was.
    struct FormValues {
        QString summary;
        bool isAllDay = false;
        QDateTime start;
        QDateTime end;
        QString location;
        QString notes;
        QList<RecurrenceRule> recurrences;
        EventAlert alert = EventAlert::calendarDefault();
        int travelMinutes = 0;
        QString targetCalendarKey;
        QMap<QString, bool> mirrorSelections;
        bool isZoomMeeting = false;
        bool addGoogleMeet = false;
        QList<Attendee> attendees;
        QString newAttendeeEmail;
        bool operator==(const FormValues&) const = default;
    };
    [[nodiscard]] FormValues formValues() const;

    void announce(void (EventEditorModel::*signal)());
    void fillInitialState();
    // The guests without those the title added; notes the title's guests the user removed.
    [[nodiscard]] QList<Attendee> guestsUnderTitle();
    // `guests` with the addresses the title names now that are not listed yet (or removed by hand).
    void applyTitleGuests(QList<Attendee> guests, const QStringList& addresses, bool& unapplied);
    // Writes the schedule as one change: the overlaps are checked once.
    void writeSchedule(const EditorSchedule& schedule);
    [[nodiscard]] QDateTime startAtEditorsHour() const;
    [[nodiscard]] bool targetIsLocal() const;
    [[nodiscard]] int defaultDurationMinutes() const;
    // Shows the refusal of a read-only event; true when there is one.
    bool refuseReadOnly();
    // Ends a save or deletion: the editor closes once anything was written, else it stays open.
    void finishWrite(bool wroteAnything);
    // A save or deletion is on its way from its start: quitting waits for it as for any write. It ends
    // as failed when nothing was written, since the editor then stays open with what was typed.
    void startSaving(bool local);
    void endSavingWrite(bool wroteAnything);

    AppState& m_app;
    std::optional<CalendarEvent> m_event;
    QDateTime m_initialDate;
    NewEventTime m_initialTime;
    // The parts of the form a new event's title fills, each with what it holds without the title, which
    // is read afresh on each change: what it no longer names no longer applies.
    TitleScheduleParts m_titleSchedule;
    TitlePart<QList<RecurrenceRule>> m_titleRules;
    TitlePart<QString> m_titlePlace;
    TitlePart<EventAlert> m_titleAlert{EventAlert::calendarDefault()};
    TitlePart<bool> m_titleZoom;
    // The guests (lower-cased addresses) the title added last time, and those of them the user removed.
    QSet<QString> m_titleGuests;
    QSet<QString> m_titleGuestsRemovedByHand;
    // Parts of the schedule set by hand beyond the day: a title no longer sets them.
    bool m_timeEditedByHand = false;
    bool m_allDayEditedByHand = false;
    // The last parse named a part of the schedule that was set by hand: its words stay in the title.
    bool m_titleWordsUnapplied = false;
    std::optional<ParsedEvent> m_prefill;
    std::unique_ptr<EventEditorActions> m_ownActions;
    EventEditorActions& m_actions;
    // The notes and alert as loaded from the event, to tell whether the user changed them.
    QString m_loadedNotes;
    // The identifier a new event is created with, the same on every attempt to save it.
    QString m_newEventId;
    EventAlert m_loadedAlert = EventAlert::calendarDefault();
    // Counts the lists of loaded events the state published; part of the overlap check's key.
    quint64 m_eventsGeneration = 0;
    // The overlap check follows the form once its first state is loaded.
    bool m_checksConflicts = false;
    // The form as loaded; none before loadInitialState().
    std::optional<FormValues> m_loadedValues;
    std::optional<PendingGoogleWrites::Write> m_savingWrite;
};
