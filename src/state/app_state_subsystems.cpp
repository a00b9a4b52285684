// The operations of the subsystems that the state starts but does not own: each forwards to the
// service that implements it, so that callers stay the same when a subsystem is connected.
#include "foundation/clock.h"
#include "logic/app_theme.h"
#include "platform/lifecycle_events.h"
#include "services/picture_downloader.h"
#include "services/subscription_feed_fetcher.h"
#include "state/app_state.h"
#include "state/appearance_controller.h"
#include "state/background_controller.h"
#include "state/feed_refresher.h"
#include "state/maintenance_controller.h"
#include "state/notification_scheduler.h"
#include "state/reminder_refresher.h"

#include <QMetaObject>
#include <QPointer>

// This and the accessors below return the service given in `m_services`, or the shared instance
// when none was given. The choice is made at each call, so callers need not keep the reference.
ReminderRefresher& AppState::reminderRefresher() const {
    return m_services.reminders ? *m_services.reminders : ReminderRefresher::shared();
}

FeedRefresher& AppState::feedRefresher() const {
    return m_services.feeds ? *m_services.feeds : FeedRefresher::shared();
}

NotificationScheduler& AppState::notificationScheduler() const {
    return m_services.notificationScheduler ? *m_services.notificationScheduler
                                            : NotificationScheduler::shared();
}

AppearanceController& AppState::appearance() const {
    return m_services.appearance ? *m_services.appearance : AppearanceController::shared();
}

BackgroundController& AppState::backgrounds() const {
    return m_services.backgrounds ? *m_services.backgrounds : BackgroundController::shared();
}

PictureDownloader& AppState::pictureDownloader() const {
    return m_services.pictures ? *m_services.pictures : PictureDownloader::shared();
}

SubscriptionFeedFetcher& AppState::subscriptionFeeds() const {
    return m_services.subscriptionFeeds ? *m_services.subscriptionFeeds : SubscriptionFeedFetcher::shared();
}

LifecycleEvents& AppState::lifecycle() const {
    return m_services.lifecycle ? *m_services.lifecycle : LifecycleEvents::shared();
}

MaintenanceController& AppState::maintenance() const {
    return m_services.maintenance ? *m_services.maintenance : MaintenanceController::shared();
}

// Queues the operation for a later turn of the event loop, so the caller finishes its own changes
// first: `removeSubscription` has saved the list before its refresh begins. With this state as the
// context object, a queued call is dropped if the state is destroyed before its turn.
void AppState::startTask(std::function<QCoro::Task<>(AppState&)> operation) {
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<AppState>(this), operation = std::move(operation)]() {
            // The coroutine keeps its own copies of the arguments; a capturing lambda would not.
            [](QPointer<AppState> state, std::function<QCoro::Task<>(AppState&)> run) -> QCoro::Task<> {
                // `run` lives in this coroutine's frame until the operation ends, so what it
                // captured stays valid throughout. The state is checked only before the start; an
                // operation that suspends has to watch for its end itself, as
                // `refreshSubscriptions` does with a `QPointer`.
                if (state) {
                    co_await run(*state);
                }
            }(self, operation);
        },
        Qt::QueuedConnection);
}

// Like the forwarders below, this is no coroutine: it hands back the service's own task, and the
// caller awaits that directly. The service works on this state by reference.
QCoro::Task<> AppState::refreshReminders() {
    return reminderRefresher().refreshReminders(*this);
}

QCoro::Task<> AppState::refreshWeather() {
    return feedRefresher().refreshWeather(*this);
}

QCoro::Task<> AppState::refreshStocks() {
    return feedRefresher().refreshStocks(*this);
}

QCoro::Task<> AppState::refreshNews() {
    return feedRefresher().refreshNews(*this);
}

QCoro::Task<> AppState::loadNewsPreviews() {
    return feedRefresher().loadNewsPreviews(*this);
}

QCoro::Task<> AppState::loadNewsPreview(QString link) {
    return feedRefresher().loadNewsPreview(*this, std::move(link));
}

// The list is taken by value and moved on, so the task does not depend on the caller's list.
QCoro::Task<> AppState::scheduleLeaveNotifications(QList<CalendarEvent> events) {
    return notificationScheduler().scheduleLeaveNotifications(*this, std::move(events));
}

QCoro::Task<> AppState::scheduleDailySummary() {
    return notificationScheduler().scheduleDailySummary(*this);
}

// Uses the scheme of the theme set at this moment, so `themeId` has to be changed before the call.
void AppState::applyAppearance() {
    appearance().applyAppearance(AppTheme::themeForId(themeId.value()).scheme);
}

void AppState::updateDockIcon() {
    appearance().updateDockIcon(Clock::shared().now());
}

void AppState::loadBackgroundImage() {
    backgrounds().loadBackgroundImage(*this);
}

void AppState::enterTravelMode() {
    backgrounds().enterTravelMode(*this);
}

void AppState::leaveTravelMode() {
    backgrounds().leaveTravelMode(*this);
}

// `force` is passed on unchanged; start-up sets it when a missing background file was dropped.
QCoro::Task<> AppState::refreshAutoBackground(bool force) {
    return backgrounds().refreshAutoBackground(*this, force);
}
