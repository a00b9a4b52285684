#pragma once

#include "logic/view_style.h"

class QWidget;

// The view style travels down the widget tree like an inherited setting: the root of each window
// sets it from the application state, and every view below reads it from its nearest ancestor that
// has one (or the defaults when none has). A change reaches every widget under the root as a palette
// change, the one event on which views take their colours, fonts and sizes again.
void setViewStyle(QWidget* root, const ViewStyle& style);
[[nodiscard]] ViewStyle viewStyle(const QWidget* widget);
