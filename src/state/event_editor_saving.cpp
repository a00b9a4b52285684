// Saving and deleting in the event editor: the questions a change needs, the one operation of the
// application state that carries it out, travel time after a new event, and closing once something
// was written. Every step that waits checks that the editor is still there when it resumes.
#include "foundation/blank_trimming.h"
#include "foundation/text_chooser.h"
#include "logic/calendar_choice_groups.h"
#include "state/app_state.h"
#include "state/event_editor_actions.h"
#include "state/event_editor_model.h"
#include "state/repeat_scope_texts.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <array>

bool EventEditorModel::guestsChanged() const {
    const QList<Attendee> before = m_event ? m_event->attendees : QList<Attendee>();
    return guestAddresses(attendees.value()) != guestAddresses(before);
}

bool EventEditorModel::needsInviteConfirm() const {
    if (attendees->isEmpty() || targetIsLocal()) {
        return false;  // a local calendar sends no invitations
    }
    return !isEditing() || guestsChanged();
}

bool EventEditorModel::zoomRequested() const {
    return isZoomMeeting.value() && canCreateZoomMeeting();
}

QList<MirrorPlanner::Target> EventEditorModel::mirrorTargets() const {
    if (m_event) {
        return {};  // copies are made with a new event only
    }
    // A choice stays stored when its calendar stops being offered (it became the target): no copy then.
    QSet<QString> offered;
    for (const CalendarInfo& calendar : mirrorCandidates()) {
        offered.insert(calendar.calendarKey());
    }
    QList<MirrorPlanner::Target> targets;
    // QMap iterates its keys in ascending order.
    for (auto it = mirrorSelections->constBegin(); it != mirrorSelections->constEnd(); ++it) {
        if (offered.contains(it.key())) {
            targets.append(MirrorPlanner::Target{it.key(), it.value()});
        }
    }
    return targets;
}

std::optional<QString> EventEditorModel::readOnlyRefusal() const {
    return m_event ? m_app.readOnlyRefusal(*m_event) : std::nullopt;
}

bool EventEditorModel::refuseReadOnly() {
    const std::optional<QString> refusal = readOnlyRefusal();
    if (refusal) {
        m_app.errorMessage = *refusal;
    }
    return refusal.has_value();
}

void EventEditorModel::startSaving(bool local) {
    saving = true;
    endSavingWrite(false);  // none runs: a save starts only while none is under way
    m_savingWrite.emplace(PendingGoogleWrites::of(m_app).begin(
        summary.value(), local ? PendingGoogleWrites::Kind::local : PendingGoogleWrites::Kind::google));
}

void EventEditorModel::endSavingWrite(bool wroteAnything) {
    if (!m_savingWrite) {
        return;
    }
    if (wroteAnything) {
        m_savingWrite->done();
    } else {
        m_savingWrite->failed();
    }
    m_savingWrite.reset();
}

void EventEditorModel::finishWrite(bool wroteAnything) {
    endSavingWrite(wroteAnything);
    if (!wroteAnything) {
        saving = false;  // nothing was written: the editor stays open as typed
        return;
    }
    QPointer<EventEditorModel> self(this);
    Q_EMIT dismissRequested();
    if (self) {
        saving = false;
    }
}

void EventEditorModel::requestSave() {
    if (saving.value()) {
        return;
    }
    commitParsedTitle();
    if (refuseReadOnly()) {
        return;
    }
    if (needsInviteConfirm()) {
        showInviteConfirm = true;
        return;
    }
    (void)save(false);  // runs on by itself; the editor follows it through `saving`
}

QCoro::Task<> EventEditorModel::save(bool notifyGuests) {
    QPointer<EventEditorModel> self(this);
    if (refuseReadOnly()) {
        co_return;
    }
    sendInvites = notifyGuests;
    if (m_event && m_event->recurringEventId) {
        showRecurrenceScope = true;
        co_return;
    }
    startSaving(targetIsLocal());
    const bool zoom = zoomRequested();

    if (!m_event) {
        const std::optional<CalendarInfo> calendar = targetCalendar();
        if (!calendar) {
            // clang-format off
            m_app.errorMessage = L(QStringLiteral("予定を入れるカレンダーがありません。左下の「アカウントを追加」から Google のアカウントを繋ぐか、設定の「アカウント」でこのコンピュータのカレンダーを使えるようにしてください。"),
                                   QStringLiteral("There is no calendar to put this event in. Connect a Google account from “Add Account” at the bottom of the sidebar, or turn on this computer’s calendars under Accounts in Settings."));
            // clang-format on
            endSavingWrite(false);
            saving = false;
            co_return;
        }
        const bool created = co_await m_actions.createEventWithMirrors(*calendar, buildDraft(),
                                                                       mirrorTargets(), zoom, notifyGuests);
        if (!self) {
            co_return;
        }
        if (created) {
            co_await addTravelTime(*calendar);  // only once the event exists
        }
        if (self) {
            finishWrite(created);
        }
        co_return;
    }

    EventWriteOutcome outcome;
    const std::optional<CalendarInfo> calendar = targetCalendar();
    if (calendar && calendarMoveKind(*m_event, *calendar) != CalendarMoveKind::sameCalendar) {
        outcome =
            co_await m_actions.moveEventToCalendar(*m_event, *calendar, buildDraft(), zoom, notifyGuests);
    } else {
        outcome = co_await m_actions.updateEvent(*m_event, buildDraft(), zoom, RepeatScope::thisEvent,
                                                 notifyGuests);
    }
    // After a partial write the editor closes all the same: saving again would make the event twice.
    if (self) {
        finishWrite(outcome.wroteAnything());
    }
}

QCoro::Task<> EventEditorModel::saveWithScope(RepeatScope scope) {
    if (!m_event) {
        co_return;
    }
    QPointer<EventEditorModel> self(this);
    if (refuseReadOnly()) {
        co_return;
    }
    startSaving(targetIsLocal());
    const EventWriteOutcome outcome =
        co_await m_actions.updateEvent(*m_event, buildDraft(), zoomRequested(), scope, sendInvites.value());
    if (self) {
        finishWrite(outcome.wroteAnything());
    }
}

QCoro::Task<> EventEditorModel::addTravelTime(CalendarInfo calendar) {
    if (m_event) {
        co_return;  // an existing event never gets travel time from the editor
    }
    const QString place = trimmedOfSpacesAndTabs(location.value());
    if (place.isEmpty()) {
        co_return;
    }
    if (travelMinutes.value() == -1) {
        co_await m_actions.addAutomaticTravelTime(start.value(), place, calendar);
    } else if (travelMinutes.value() > 0) {
        co_await m_actions.createTravelTimeEvent(start.value(), travelMinutes.value(), place, calendar);
    }
}

void EventEditorModel::requestDelete() {
    if (!m_event || refuseReadOnly()) {
        return;
    }
    showDeleteConfirm = true;
}

QCoro::Task<> EventEditorModel::deleteEvent(RepeatScope scope) {
    if (!m_event) {
        co_return;
    }
    QPointer<EventEditorModel> self(this);
    if (refuseReadOnly()) {
        co_return;
    }
    startSaving(m_event->provider == CalendarProvider::eventKit);
    const bool deleted = co_await m_actions.deleteEvent(*m_event, scope);
    if (self) {
        finishWrite(deleted);
    }
}

// ---- the dialogs

namespace {

using Role = EditorDialog::Role;
using Action = EditorDialog::Action;

// Every dialog of the editor ends with a button that cancels.
EditorDialog cancellableDialog(QString title, QString message, QList<EditorDialog::Button> buttons) {
    buttons.append({L(QStringLiteral("キャンセル"), QStringLiteral("Cancel")), Role::cancel, Action::cancel});
    return EditorDialog{std::move(title), std::move(message), std::move(buttons)};
}

// The answers of a scope question, each running the action given for its scope (in scope order).
QList<EditorDialog::Button> scopeButtons(const std::array<Action, 3>& actions, Role role) {
    QList<EditorDialog::Button> buttons;
    for (const auto& [title, scope] : repeatScopeChoices()) {
        buttons.append({title, role, actions[static_cast<std::size_t>(scope)]});
    }
    return buttons;
}

}  // namespace

EventEditorModel::FormValues EventEditorModel::formValues() const {
    return FormValues{summary.value(),
                      isAllDay.value(),
                      start.value(),
                      end.value(),
                      location.value(),
                      notes.value(),
                      recurrences.value(),
                      alert.value(),
                      travelMinutes.value(),
                      targetCalendarKey.value(),
                      mirrorSelections.value(),
                      isZoomMeeting.value(),
                      addGoogleMeet.value(),
                      attendees.value(),
                      newAttendeeEmail.value()};
}

bool EventEditorModel::hasUnsavedChanges() const {
    if (!m_loadedValues) {
        return false;
    }
    FormValues now = formValues();
    // A new event opened before the calendars were known gets the default one later, by itself.
    if (m_loadedValues->targetCalendarKey.isEmpty() && now.targetCalendarKey == defaultTargetCalendar()) {
        now.targetCalendarKey.clear();
    }
    return now != *m_loadedValues;
}

void EventEditorModel::requestCancel() {
    if (saving.value()) {
        return;  // a write is on its way; its end closes the editor or leaves it open
    }
    if (hasUnsavedChanges()) {
        showDiscardConfirm = true;
        return;
    }
    Q_EMIT dismissRequested();
}

EditorDialog EventEditorModel::discardConfirmDialog() const {
    return EditorDialog{
        L(QStringLiteral("変更を破棄しますか？"), QStringLiteral("Discard changes?")),
        QString(),
        {{L(QStringLiteral("破棄"), QStringLiteral("Discard")), Role::destructive, Action::discardChanges},
         {L(QStringLiteral("編集を続ける"), QStringLiteral("Keep Editing")), Role::cancel, Action::cancel}}};
}

EditorDialog EventEditorModel::deleteConfirmDialog() const {
    if (m_event && m_event->recurringEventId) {
        // The scope question of a change, asked for the deletion.
        return cancellableDialog(
            deleteRepeatingEventTitle(), deleteRepeatingEventQuestion(),
            scopeButtons({Action::deleteEvent, Action::deleteFollowing, Action::deleteSeries},
                         Role::destructive));
    }
    return cancellableDialog(
        L(QStringLiteral("この予定を削除しますか？"), QStringLiteral("Delete this event?")),
        m_event ? m_event->summary : QString(),
        {{L(QStringLiteral("削除する"), QStringLiteral("Delete")), Role::destructive, Action::deleteEvent}});
}

EditorDialog EventEditorModel::inviteConfirmDialog() const {
    return cancellableDialog(
        L(QStringLiteral("出席者に招待を送りますか？"), QStringLiteral("Send invitations to the guests?")),
        Lf(QStringLiteral("出席者（%d名）に Google から招待/更新メールが届きます。"),
           QStringLiteral("Google will email an invitation or update to the %d guests."),
           qint64(attendees->size())),
        {{L(QStringLiteral("招待メールを送る"), QStringLiteral("Send invitations")), Role::none,
          Action::sendInvitations},
         {L(QStringLiteral("送らずに保存"), QStringLiteral("Save without sending")), Role::none,
          Action::saveWithoutSending}});
}

EditorDialog EventEditorModel::recurrenceScopeDialog() const {
    return cancellableDialog(
        L(QStringLiteral("繰り返しの予定の変更"), QStringLiteral("Change repeating event")),
        L(QStringLiteral("この変更をどの範囲に適用しますか？"),
          QStringLiteral("Which events should this change apply to?")),
        scopeButtons({Action::thisEventOnly, Action::thisAndFollowing, Action::allEvents}, Role::none));
}

QCoro::Task<> EventEditorModel::perform(EditorDialog::Action action) {
    using Action = EditorDialog::Action;
    switch (action) {
        case Action::cancel: {
            const bool keptEditing = showDiscardConfirm.value();
            showDeleteConfirm = false;
            showInviteConfirm = false;
            showRecurrenceScope = false;
            showDiscardConfirm = false;
            if (keptEditing) {
                Q_EMIT discardDeclined();
            }
            co_return;
        }
        case Action::discardChanges:
            showDiscardConfirm = false;
            Q_EMIT dismissRequested();
            co_return;
        case Action::deleteEvent:
        case Action::deleteFollowing:
        case Action::deleteSeries:
            showDeleteConfirm = false;
            co_await deleteEvent(action == Action::deleteEvent       ? RepeatScope::thisEvent
                                 : action == Action::deleteFollowing ? RepeatScope::thisAndFollowing
                                                                     : RepeatScope::allEvents);
            co_return;
        case Action::sendInvitations:
        case Action::saveWithoutSending:
            showInviteConfirm = false;
            co_await save(action == Action::sendInvitations);
            co_return;
        case Action::thisEventOnly:
        case Action::thisAndFollowing:
        case Action::allEvents: {
            showRecurrenceScope = false;
            const RepeatScope scope = action == Action::thisEventOnly      ? RepeatScope::thisEvent
                                      : action == Action::thisAndFollowing ? RepeatScope::thisAndFollowing
                                                                           : RepeatScope::allEvents;
            co_await saveWithScope(scope);
            co_return;
        }
    }
}
