// What the user learns of the quick-entry key: the desktop may refuse it, or have no such keys at all.
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "platform/preferences_store.h"
#include "services/quick_entry_controller.h"
#include "state/app_state.h"

namespace {

// Turns the status of the global hot key into a log line and, when one is due, a message for the
// user. A failure is logged each time it is reported, while a mark in the preferences keeps the
// message from coming back at every report.
const QString kAlertShownKey = QStringLiteral("quickEntryHotKeyAlertShown");

// clang-format off
QString refusedMessage() {
    return L(QStringLiteral("Ctrl+Alt+Space は他のアプリが使用中です。クイック入力は「ファイル」メニューから開けます。"),
             QStringLiteral("Ctrl+Alt+Space is taken by another application. Open quick entry from the File menu."));
}

QString unavailableMessage() {
    return L(QStringLiteral("このデスクトップではシステム全体のキーを使えません。クイック入力は「ファイル」メニューか、キーボード設定で割り当てた「daymosaic --quick-entry」で開けます。"),
             QStringLiteral("This desktop has no system-wide keys for applications. Open quick entry from the File menu, or bind “daymosaic --quick-entry” to a key in the keyboard settings."));
}
// clang-format on

}  // namespace

void AppState::reportQuickEntryHotKey(bool turnedOnByUser) {
    const GlobalHotKey& hotKey = quickEntry().hotKey();
    switch (hotKey.status()) {
        case HotKeyStatus::off:
            return;
        case HotKeyStatus::registered:
            // A key that works again clears the mark, so a later failure is announced anew.
            preferences().remove(kAlertShownKey);
            return;
        case HotKeyStatus::refused:
        case HotKeyStatus::unavailable:
            break;
    }
    const bool refused = hotKey.status() == HotKeyStatus::refused;
    SyncLog::log(
        QStringLiteral("クイック入力: Ctrl+Alt+Space を登録できません (") +
        (refused ? QStringLiteral("他のアプリが使用中") : QStringLiteral("このデスクトップでは使えません")) +
        QStringLiteral("): ") + hotKey.failureReason());
    const std::optional<QVariant> shown = preferences().value(kAlertShownKey);
    // A missing value, or one that is not a bool, counts as not shown yet.
    const bool alreadyShown = shown && shown->typeId() == QMetaType::Bool && shown->toBool();
    // Someone who has just turned the key on gets the message even if it was shown before.
    if (!turnedOnByUser && alreadyShown) {
        return;
    }
    errorMessage = refused ? refusedMessage() : unavailableMessage();
    preferences().setValue(kAlertShownKey, true);
}
