// The local calendar store in the state: connecting and disconnecting it, and the event writes into its
// calendars that the event changes hand over. Nothing here throws: failures end in `errorMessage`.
#include "foundation/app_error.h"
#include "foundation/text_chooser.h"
#include "logic/undo_command.h"
#include "platform/url_opener.h"
#include "platform/vdir_calendar_store.h"
#include "services/event_kit_service.h"
#include "state/app_state.h"
#include "state/calendar_access_text.h"
#include "state/pending_google_writes.h"

#include <QPointer>
#include <QUrl>

#include <functional>

namespace {

QString noCalendarsMessage() {
    // clang-format off
    return L(QStringLiteral("このコンピュータには使えるカレンダーがありませんでした。Daymosaic でカレンダーを作るか、カレンダーの保存フォルダに vdir 形式のカレンダーを置いてください。"),
             QStringLiteral("No calendars were found on this computer. Create one in Daymosaic, or put a calendar in vdir form into the calendar folder."));
    // clang-format on
}

bool isRefused(StoreAccessStatus status) {
    return status == StoreAccessStatus::restricted || status == StoreAccessStatus::denied;
}

// The undo record of a local change: the event's file as it was and as the change left it, and the
// file of a series' later half that a split made (which undo removes). None when the event's file could
// not be read before the change: then nothing is known to put back.
QCoro::Task<std::optional<UndoAction>> localFilesRecord(EventKitService& store, QString title,
                                                        UndoAction::LocalFiles::Kind kind,
                                                        std::optional<StoreItemFile> before,
                                                        std::optional<QString> madeEventId) {
    if (!before) {
        co_return std::nullopt;
    }
    UndoAction::LocalFiles record{title, {*before}, {}, kind};
    try {
        StoreItemFile after = co_await store.calendarFile(before->calendarId, before->fileName);
        record.after.append(std::move(after));
        if (madeEventId) {
            const std::optional<StoreItemFile> made = co_await store.eventFile(*madeEventId);
            if (made && (made->calendarId != before->calendarId || made->fileName != before->fileName)) {
                record.before.append(StoreItemFile{made->calendarId, made->fileName, std::nullopt});
                record.after.append(*made);
            }
        }
    } catch (...) {
        co_return std::nullopt;
    }
    co_return UndoAction{record};
}

// A change of an existing local event, leaving the record that puts its files back: a refused write
// shows the store's error; otherwise the events are loaded again. `write` returns the identifier of an
// event the change made (the later half of a split series).
QCoro::Task<bool> changeLocalEvent(AppState& stateObject, CalendarEvent event,
                                   UndoAction::LocalFiles::Kind kind,
                                   std::function<QCoro::Task<std::optional<QString>>()> write) {
    QPointer<AppState> state(&stateObject);
    // Quitting waits from here: each step below reaches the store's thread only after the one before it
    // has come back here.
    PendingGoogleWrites::Write pending =
        PendingGoogleWrites::of(stateObject).begin(event.summary, PendingGoogleWrites::Kind::local);
    std::optional<StoreItemFile> before;
    try {
        before = co_await state->eventKit().eventFile(event.id);
    } catch (...) {
        // Unreadable: the change goes ahead, without a way back.
    }
    if (!state) {
        co_return false;
    }
    std::optional<QString> made;
    std::exception_ptr failure;
    try {
        made = co_await write();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!state) {
        co_return false;
    }
    if (failure) {
        state->errorMessage = errorDescription(failure);
        co_return false;
    }
    pending.done();
    std::optional<UndoAction> record =
        co_await localFilesRecord(state->eventKit(), event.summary, kind, before, made);
    if (!state) {
        co_return false;
    }
    state->lastUndo = std::move(record);
    co_await state->refresh(true);
    co_return true;
}

}  // namespace

// The store's access status is kept in a file in the store's own folder ("Privacy & Security" has no
// counterpart here), so the message points there.
QString calendarAccessDeniedText() {
    // clang-format off
    return L(QStringLiteral("このコンピュータのカレンダーへのアクセスが許可されていません。カレンダーの保存フォルダにあるアクセス設定で Daymosaic を許可してください。"),
             QStringLiteral("Daymosaic is not allowed to use the calendars on this computer. Allow it in the access settings kept in the calendar folder."));
    // clang-format on
}

QCoro::Task<> AppState::requestCalendarAccess() {
    QPointer<AppState> self(this);
    const StoreAccessStatus status = eventKit().eventAuthorizationStatus();
    if (isRefused(status)) {
        calendarAccessDenied = true;
        errorMessage = calendarAccessDeniedText();
        co_return;
    }
    if (status != StoreAccessStatus::fullAccess) {
        activateMainWindow();  // the front window before the question is asked
        co_await eventKit().requestAccess();
        if (!self) {
            co_return;
        }
    }
    refreshEventKitAuthorization();
    showSystemCalendars = eventKitAuthorized.value();
    if (!eventKitAuthorized.value()) {
        calendarAccessDenied = isRefused(eventKit().eventAuthorizationStatus());
        errorMessage = calendarAccessDeniedText();
        co_return;
    }
    calendarAccessDenied = false;
    co_await loadCalendars();
    if (!self) {
        co_return;
    }
    co_await refresh(true);
    if (!self) {
        co_return;
    }
    const bool hasLocal = std::any_of(calendars->begin(), calendars->end(), [](const CalendarInfo& calendar) {
        return calendar.provider == CalendarProvider::eventKit;
    });
    if (!hasLocal) {
        errorMessage = noCalendarsMessage();
    }
}

QCoro::Task<> AppState::disconnectSystemCalendars() {
    showSystemCalendars = false;
    calendars.modify([](QList<CalendarInfo>& list) {
        list.removeIf(
            [](const CalendarInfo& calendar) { return calendar.provider == CalendarProvider::eventKit; });
    });
    eventKitSources = QList<EventKitSource>();
    co_await refresh(true);
}

void AppState::openCalendarPrivacySettings() {
    UrlOpener::shared().open(QUrl::fromLocalFile(VdirCalendarStore::defaultRootPath()));
}

QCoro::Task<bool> AppState::createEventKitEvent(CalendarInfo calendar, EventDraft draft) {
    if (!calendar.isMutable) {
        errorMessage = readOnlyCalendarText(calendar.summary);
        co_return false;
    }
    QPointer<AppState> self(this);
    PendingGoogleWrites::Write pending =
        PendingGoogleWrites::of(*this).begin(draft.summary, PendingGoogleWrites::Kind::local);
    QString identifier;
    std::exception_ptr failure;
    try {
        identifier = co_await eventKit().createEvent(draft, calendar.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return false;
    }
    if (failure) {
        errorMessage = errorDescription(failure);
        co_return false;
    }
    pending.done();
    if (!identifier.isEmpty()) {
        lastUndo = UndoAction{UndoAction::Created{calendar.accountEmail, calendar.id, identifier,
                                                  draft.summary, CalendarProvider::eventKit, std::nullopt}};
    }
    co_await refresh(true);
    co_return true;
}

QCoro::Task<EventWriteOutcome> AppState::updateEventKitEvent(CalendarEvent event, EventDraft draft,
                                                             int repeatScope) {
    auto laterHalf = std::make_shared<std::optional<QString>>();
    // The write lives in the change's frame until it has run: what it holds stays while it waits. Named
    // locals: g++ 12 destroys temporaries of a co_await expression twice.
    std::function<QCoro::Task<std::optional<QString>>()> write =
        [this, event, draft, repeatScope, laterHalf]() -> QCoro::Task<std::optional<QString>> {
        *laterHalf = co_await eventKit().updateEvent(event.id, draft, storeSpanForRepeatScope(repeatScope),
                                                     draftFromEvent(event));
        co_return std::optional<QString>(*laterHalf);  // a copy: QCoro moves from what is returned by name
    };
    const UndoAction::LocalFiles::Kind kind = isTimeShift(draftFromEvent(event), draft)
                                                  ? UndoAction::LocalFiles::Kind::move
                                                  : UndoAction::LocalFiles::Kind::edit;
    QCoro::Task<bool> changing = changeLocalEvent(*this, event, kind, std::move(write));
    const bool written = co_await changing;
    co_return written ? EventWriteOutcome::all(*laterHalf) : EventWriteOutcome::nothing();
}

QCoro::Task<bool> AppState::deleteEventKitEvent(CalendarEvent event, int repeatScope) {
    return changeLocalEvent(*this, event, UndoAction::LocalFiles::Kind::deletion,
                            [this, event, repeatScope]() -> QCoro::Task<std::optional<QString>> {
                                co_await eventKit().deleteEvent(event.id,
                                                                storeSpanForRepeatScope(repeatScope));
                                co_return std::nullopt;
                            });
}
