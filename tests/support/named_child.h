#pragma once

#include <QObject>
#include <QWidget>

#include <gtest/gtest.h>

// The child of `parent` with this object name; a missing one fails the test with the name.
template <typename Widget = QWidget>
Widget* namedChild(const QObject& parent, const char* name) {
    auto* found = parent.findChild<Widget*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}
