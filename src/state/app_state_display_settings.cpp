// Settings that the menus, the command palette and the settings window change in steps: the text
// scale, the hour height and the first day of the week.
#include "state/app_state.h"

#include "logic/text_scale.h"
#include "logic/time_grid_geometry.h"

#include <algorithm>

void AppState::stepFontScale(double delta) {
    const double current = fontScale.value();
    fontScale = delta > 0 ? std::min(current + delta, TextScale::kLargest)
                          : std::max(current + delta, TextScale::kSmallest);
}

void AppState::stepHourHeight(double delta) {
    const double current = hourHeight.value();
    hourHeight = delta > 0 ? std::min(current + delta, TimeGridGeometry::kMaximumHourHeight)
                           : std::max(current + delta, TimeGridGeometry::kMinimumHourHeight);
}

void AppState::chooseWeekStart(bool monday) {
    if (weekStartsMonday.value() == monday) {
        return;
    }
    weekStartsMonday = monday;
    startTask([](AppState& state) { return state.reloadEvents(); });
}
