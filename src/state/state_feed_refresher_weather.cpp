// The weather of the computer's place, loaded into the state.
#include "services/feed_providers.h"
#include "state/app_state.h"
#include "state/state_feed_refresher.h"

#include <QPointer>

#include <exception>

namespace {

const QString kWeatherIconName = QStringLiteral("weather");

}  // namespace

QCoro::Task<> StateFeedRefresher::refreshWeather(AppState& stateObject) {
    if (!stateObject.showWeather.value() && stateObject.menuBarIconRaw.value() != kWeatherIconName) {
        co_return;
    }
    QPointer<AppState> state(&stateObject);
    const quint64 generation = ++stateObject.weatherRefreshGeneration;
    const std::optional<Coordinate> located = co_await stateObject.locator->current();
    if (!state || state->weatherRefreshGeneration != generation) {
        co_return;
    }
    const Coordinate where = located.value_or(kFallbackLocation);
    WeatherInfo info;
    try {
        info = co_await state->weatherProvider->forecast(where);
    } catch (const std::exception&) {
        co_return;  // the last good forecast stays
    }
    if (!state || state->weatherRefreshGeneration != generation) {
        co_return;
    }
    info.locationFallback = !located.has_value();
    state->weather = info;
}
