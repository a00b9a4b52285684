#pragma once

#include "logic/view_style.h"

class QWidget;

// The view style travels down the widget tree like an inherited setting: the root of each window
// sets it from the application state, and every view below reads it from its nearest ancestor that
// has one (or the defaults when none has).
void setViewStyle(QWidget* root, const ViewStyle& style);
[[nodiscard]] ViewStyle viewStyle(const QWidget* widget);
