#pragma once

// A state object whose notifications go through the real manager to a recording notifier, with travel
// times from a scripted service.

#include "services/platform_notification_manager.h"
#include "services/travel_time_service.h"
#include "state/notification_scheduler.h"
#include "state_fakes.h"
#include "support/await_task.h"
#include "support/recording_notifier.h"
#include "support/settable_clock.h"

#include <QTimeZone>

#include <memory>
#include <tuple>

// Travel times by "origin=>destination"; unknown routes give nothing. While `hold` is set and closed, each
// answer waits for it.
class ScriptedTravelTimes final : public TravelTimeService {
public:
    QHash<QString, double> seconds;
    QList<std::tuple<QString, QString, TravelMode>> asked;
    std::shared_ptr<Gate> hold;

    QCoro::Task<std::optional<Coordinate>> geocode(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<double>> travelTime(QString origin, QString destination,
                                                  TravelMode mode) override {
        asked.append({origin, destination, mode});
        if (const std::shared_ptr<Gate> gate = hold) {
            co_await gate->wait();
        }
        const QString route = origin + QStringLiteral("=>") + destination;
        co_return seconds.contains(route) ? std::optional<double>(seconds.value(route)) : std::nullopt;
    }
    [[nodiscard]] bool hasRoute(TravelMode) const override { return true; }

    // "origin=>destination" of every question, in order.
    [[nodiscard]] QStringList routesAsked() const {
        QStringList routes;
        for (const auto& [origin, destination, mode] : asked) {
            routes.append(origin + QStringLiteral("=>") + destination);
        }
        return routes;
    }
};

inline QDateTime tokyoTime(int day, int hour, int minute = 0, int second = 0) {
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second), QTimeZone("Asia/Tokyo")).toUTC();
}

class NotificationFixture : public StateFixture {
protected:
    [[nodiscard]] std::unique_ptr<AppState> makeNotifyingState() {
        AppStateServices all = services();
        all.notifications = &m_manager;
        all.travelTime = &m_travel;
        all.notificationScheduler = &m_scheduler;
        return std::make_unique<AppState>(all);
    }
    // Shows `events` as a refresh would publish them.
    static void publish(AppState& state, const QList<CalendarEvent>& events) {
        state.events = events;
        state.rebuildDayIndex();
    }
    // Assigns a setting and lets the task its hook starts run, then forgets what that task scheduled.
    template <typename Setting, typename Value>
    void quietly(Setting& setting, const Value& value) {
        setting = value;
        drainEvents();
        m_notifier.clear();
        m_travel.asked.clear();
    }

    InterfaceLanguage m_english{QStringLiteral("en")};
    SettableClock m_clock{tokyoTime(5, 9)};
    RecordingNotifier m_notifier;
    PlatformNotificationManager m_manager{&m_notifier};
    ScriptedTravelTimes m_travel;
    StateNotificationScheduler m_scheduler;
};
