#pragma once

#include "models/calendar_event.h"

#include <QList>

class AppState;
class QMessageBox;
class QPushButton;
class QWidget;

// Deleting an event from a menu: an occurrence of a series first asks over which occurrences the
// deletion reaches (this one, it and the following ones, all) and deletes on an answer; any other event
// is deleted at once (undo brings it back).
void deleteFromMenu(const CalendarEvent& event, AppState& state, QWidget* parent);

// The question for an occurrence, shown window-modal over `parent`; Cancel deletes nothing.
QMessageBox* askDeleteScope(const CalendarEvent& event, AppState& state, QWidget* parent);

// Writes the answers of the scope question, in their order, on the buttons that stand for them.
void showScopeTitles(const QList<QPushButton*>& buttons);
