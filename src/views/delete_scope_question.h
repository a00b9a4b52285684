#pragma once

#include "models/calendar_event.h"

class AppState;
class QMessageBox;
class QWidget;

// Deleting an event from a menu: an occurrence of a series first asks over which occurrences the
// deletion reaches (this one, it and the following ones, all) and deletes on an answer; any other event
// is deleted at once (undo brings it back).
void deleteFromMenu(const CalendarEvent& event, AppState& state, QWidget* parent);

// The question for an occurrence, shown window-modal over `parent`; Cancel deletes nothing.
QMessageBox* askDeleteScope(const CalendarEvent& event, AppState& state, QWidget* parent);
