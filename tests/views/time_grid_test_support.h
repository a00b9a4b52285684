/*
 * Builds events from June day and hour numbers and delivers made-up input straight to a widget.
 * The input goes through QApplication::sendEvent, which returns after the widget has handled it,
 * so a test can check the result on its next line. The mouse helpers share sendMouse, and the
 * gestures chain them in the order Qt would deliver. Recorder is the receiving end: a canvas gets
 * its callbacks(), and the calls pile up in order. Those callbacks hold the recorder's address, so
 * it must neither move nor die while a canvas can still call them.
 */
#pragma once

// Events, pointer input and a callback recorder shared by the time-grid widget tests.
#include "models/calendar_event.h"
#include "support/event_builder.h"
#include "views/time_grid/time_grid_canvas_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTimeZone>
#include <QWidget>

#include <string>
#include <vector>

namespace time_grid_test {

inline QDateTime tokyo(int day, int hour = 0, int minute = 0) {
    return juneInTokyo(day, hour, minute);
}

inline CalendarEvent event(const char* id, const QDateTime& start, const QDateTime& end,
                           const char* colorHex = nullptr) {
    return timedEvent(id, start, end, colorHex);
}

// The position is local to the widget, and the global one is derived from it. The button is the
// one that caused the event, while buttons is what is held down after it.
inline void sendMouse(QWidget& widget, QEvent::Type type, const QPointF& position, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
    QMouseEvent mouse(type, position, widget.mapToGlobal(position), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &mouse);
}

inline void press(QWidget& widget, const QPointF& at, Qt::MouseButton button = Qt::LeftButton) {
    sendMouse(widget, QEvent::MouseButtonPress, at, button, button);
}

// A move has no causing button. With the default the left button is held, as in a drag; pass
// Qt::NoButton for plain hovering.
inline void moveTo(QWidget& widget, const QPointF& at, Qt::MouseButtons buttons = Qt::LeftButton) {
    sendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, buttons);
}

// No button is held any more once it is released, hence Qt::NoButton at the end.
inline void release(QWidget& widget, const QPointF& at, Qt::MouseButton button = Qt::LeftButton) {
    sendMouse(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

// Press, a move halfway, a move to the end and the release there.
inline void drag(QWidget& widget, const QPointF& from, const QPointF& to) {
    press(widget, from);
    moveTo(widget, (from + to) / 2);
    moveTo(widget, to);
    release(widget, to);
}

// What Qt delivers for a double click: the second press comes as a double-click event.
inline void doubleClick(QWidget& widget, const QPointF& at) {
    press(widget, at);
    release(widget, at);
    sendMouse(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    release(widget, at);
}

inline void contextMenu(QWidget& widget, const QPoint& at) {
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &menu);
}

// Every callback of the grid, in the order called; hovers are kept apart.
struct Recorder {
    // The kind says which callback ran; fields that callback doesn't supply keep their empty or
    // zero values.
    struct Call {
        std::string kind;
        QString eventId;
        int minutes = 0;
        int days = 0;
        QDateTime date;
        QPoint position;
        CalendarEvent event;
    };
    std::vector<Call> calls;
    std::vector<std::optional<QString>> hovers;

    TimeGridCanvasView::Callbacks callbacks() {
        TimeGridCanvasView::Callbacks c;
        c.openEvent = [this](const CalendarEvent& e) { calls.push_back({"open", e.id, 0, 0, {}, {}, e}); };
        c.createOn = [this](const QDateTime& d) { calls.push_back({"create", {}, 0, 0, d, {}, {}}); };
        c.moveEvent = [this](const CalendarEvent& e, int minutes, int days) {
            calls.push_back({"move", e.id, minutes, days, {}, {}, e});
        };
        c.resizeEnd = [this](const CalendarEvent& e, int minutes) {
            calls.push_back({"resizeEnd", e.id, minutes, 0, {}, {}, e});
        };
        c.resizeStart = [this](const CalendarEvent& e, int minutes) {
            calls.push_back({"resizeStart", e.id, minutes, 0, {}, {}, e});
        };
        c.contextMenu = [this](const CalendarEvent& e, const QPoint& at) {
            calls.push_back({"menu", e.id, 0, 0, {}, at, e});
        };
        // A hover without an event is stored as an empty optional, so the pointer leaving a block
        // is recorded too.
        c.hover = [this](const std::optional<CalendarEvent>& e, const QPoint&) {
            hovers.push_back(e ? std::optional<QString>(e->id) : std::nullopt);
        };
        return c;
    }
};

}  // namespace time_grid_test
