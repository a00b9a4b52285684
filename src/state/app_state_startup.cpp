// The start-up sequence: every input and output the application needs before it is usable, in a fixed
// order. Nothing here reports an error; each step absorbs its own failures.
#include "foundation/date_formatting.h"
#include "foundation/sync_log.h"
#include "foundation/text_chooser.h"
#include "models/calendar_event.h"
#include "platform/preferences_store.h"
#include "services/event_kit_service.h"
#include "services/notification_manager.h"
#include "services/oauth_manager.h"
#include "state/app_state.h"
#include "state/background_controller.h"
#include "state/carried_occurrences.h"
#include "state/maintenance_controller.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace {

constexpr int kBackgroundCacheFiles = 8;
constexpr qint64 kBackgroundCacheBytes = 629145600;  // 600 MiB

QString startupLogLine() {
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) {
        version = QStringLiteral("?");
    }
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    const QDateTime built = executable.exists() ? executable.lastModified() : QDateTime();
    const QString buildDate = built.isValid() ? logTimestamp(built) : QStringLiteral("不明");
    return QStringLiteral("起動 v") + version + QStringLiteral(" ビルド日時=") + buildDate;
}

// A settings file that could not be read: named in the log, and, when none of it could be read and the
// original was kept, told to the user. When it was kept aside, the local calendars stay shown if the
// store holds any.
QCoro::Task<> reportUnreadablePreferences(QPointer<AppState> self) {
    AppState& state = *self;
    const std::optional<PreferencesReadProblem> problem = state.preferences().readProblem();
    if (!problem) {
        co_return;
    }
    if (problem->copyPath.isEmpty()) {
        SyncLog::log(QStringLiteral(
            "設定ファイルを読み込めず、元のファイルを退避できなかったため、この起動中は設定を保存しません"));
        co_return;
    }
    // Settings lost with the file must not hide calendars the user keeps in the local store.
    if (!state.preferences().contains(QStringLiteral("showSystemCalendars"))) {
        const QList<CalendarInfo> local = co_await state.eventKit().calendars();
        if (!self) {
            co_return;
        }
        if (!local.isEmpty()) {
            state.showSystemCalendars = true;
        }
    }
    SyncLog::log((problem->wholeFile ? QStringLiteral("設定ファイルを読み込めませんでした")
                                     : QStringLiteral("設定ファイルの一部の値を読み込めませんでした")) +
                 QStringLiteral("。元のファイルを ") + problem->copyPath + QStringLiteral(" に保存しました"));
    if (problem->wholeFile) {
        state.errorMessage = Lf(
            QStringLiteral("設定ファイルを読み込めなかったため、初期設定で起動しました。元のファイルは %@ "
                           "に保存しました。"),
            QStringLiteral("The settings file could not be read, so Daymosaic started with its defaults. The "
                           "original was saved as %@."),
            problem->copyPath);
    }
}

}  // namespace

QCoro::Task<> AppState::start() {
    QPointer<AppState> self(this);
    SyncLog::log(startupLogLine());
    co_await reportUnreadablePreferences(self);
    if (!self) {
        co_return;
    }
    applyAppearance();
    updateDockIcon();

    co_await oauth().resetIfClientChanged();
    if (!self) {
        co_return;
    }
    // Desktop notifications need no permission here; the answer is not used either way.
    co_await notifications().requestAuthorization();
    if (!self) {
        co_return;
    }
    co_await loadAccounts();
    if (!self) {
        co_return;
    }

    refreshEventKitAuthorization();
    if (showSystemCalendars.value() &&
        eventKit().eventAuthorizationStatus() == StoreAccessStatus::notDetermined) {
        co_await eventKit().requestAccess();
        if (!self) {
            co_return;
        }
        refreshEventKitAuthorization();
    }

    co_await loadCalendars();
    if (!self) {
        co_return;
    }
    co_await refresh(false);
    if (!self) {
        co_return;
    }
    // What a change of a Google series left for a later sync (the application left, or Google was busy)
    // is finished now rather than a minute on.
    if (!CarriedOccurrences::of(*this).unheld().isEmpty()) {
        co_await syncIfStale(0);
        if (!self) {
            co_return;
        }
    }
    startRefreshTimer();
    maintenance().startDebugSnapshotPolling(*this);

    loadTemplates();
    loadCalendarSets();
    loadBackgroundImage();

    startBackgroundCleanup({}, kBackgroundCacheFiles, kBackgroundCacheBytes);
    BackgroundController* background = &backgrounds();

    background->reconcileTravelModeBackground(*this);
    const bool droppedMissingFile = background->dropMissingBackgroundFiles(*this);
    if (travelModeEnabled.value()) {
        startTask([droppedMissingFile](AppState& state) {
            return state.refreshAutoBackground(droppedMissingFile);
        });
    }

    startTask([](AppState& state) { return state.refreshWeather(); });
    startTask([](AppState& state) { return state.refreshStocks(); });
    startTask([](AppState& state) { return state.refreshNews(); });
    startTask([](AppState& state) { return state.refreshProfile(); });
    startTask([](AppState& state) { return state.refreshZoomStatus(); });
    startTask([](AppState& state) { return state.refreshRemindersAuthorization(); });
    startTask([](AppState& state) -> QCoro::Task<> {
        state.loadSubscriptions();
        return state.refreshSubscriptions();
    });
}
