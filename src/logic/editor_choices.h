#pragma once

#include "models/event_alert.h"
#include "models/recurrence_rule.h"

#include <QList>
#include <QString>

// The choices of the editor's repeat and alert menus, and the edits of its list of repeat rules. A list
// of rules keeps the order in which they were added and never holds `none`; rows act on positions.
namespace EditorChoices {

// The seven repeat choices other than `none`, in declaration order: the items of every repeat menu.
[[nodiscard]] const QList<RecurrenceRule>& repeatChoices();
// What the "Add a repeat" menu offers: the choices not yet in the list, in choice order.
[[nodiscard]] QList<RecurrenceRule> addableRepeatRules(const QList<RecurrenceRule>& rules);

[[nodiscard]] QList<RecurrenceRule> withRuleAdded(QList<RecurrenceRule> rules, RecurrenceRule rule);
// A position outside the list (a row the view has not yet redrawn) leaves the list as it is.
[[nodiscard]] QList<RecurrenceRule> withRuleReplaced(QList<RecurrenceRule> rules, qsizetype index,
                                                     RecurrenceRule rule);
[[nodiscard]] QList<RecurrenceRule> withRuleRemoved(QList<RecurrenceRule> rules, qsizetype index);

// The alert menu's items: eleven for a timed event, seven for an all-day one.
[[nodiscard]] const QList<EventAlert>& alertChoices(bool isAllDay);
// An alert's text, told the way the current kind of event counts it, also for a value not in its list.
[[nodiscard]] QString alertLabel(const EventAlert& alert, bool isAllDay);

}  // namespace EditorChoices
