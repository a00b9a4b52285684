#pragma once

#include <QObject>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// The child of `parent` with this object name; a missing one fails the test with the name.
template <typename Widget = QWidget>
Widget* namedChild(const QObject& parent, const char* name) {
    auto* found = parent.findChild<Widget*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The child of `parent` with this object name; a missing one ends the test with the name (an exception
// that the test runner reports), for callers that go on to use the widget.
template <typename Widget>
Widget& requiredChild(const QObject& parent, const char* name) {
    auto* found = parent.findChild<Widget*>(QLatin1String(name));
    if (!found) {
        throw std::runtime_error(std::string("no widget ") + name);
    }
    return *found;
}
