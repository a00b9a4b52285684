/*
 * Supplies the editor's repeat and alert menus with their items and alert texts, and edits its
 * list of repeat rules. The menu lists are built once and handed out by reference, while the edits
 * take the rule list by value and return the changed copy, so the caller has to keep the result.
 * An edit given a position outside the list returns the list as it came.
 */
#include "logic/editor_choices.h"

#include "foundation/text_chooser.h"

#include <variant>

namespace EditorChoices {

const QList<RecurrenceRule>& repeatChoices() {
    static const QList<RecurrenceRule> choices{
        RecurrenceRule::daily,    RecurrenceRule::weekly,  RecurrenceRule::biweekly,
        RecurrenceRule::weekdays, RecurrenceRule::monthly, RecurrenceRule::monthlyNthWeekday,
        RecurrenceRule::yearly,
    };
    return choices;
}

// Walks the choices and not the rules, so the menu's order stays the same whatever order the rules
// were added in. Once the list holds every choice, the result is empty.
QList<RecurrenceRule> addableRepeatRules(const QList<RecurrenceRule>& rules) {
    QList<RecurrenceRule> addable;
    for (RecurrenceRule rule : repeatChoices()) {
        if (!rules.contains(rule)) {
            addable.append(rule);
        }
    }
    return addable;
}

QList<RecurrenceRule> withRuleAdded(QList<RecurrenceRule> rules, RecurrenceRule rule) {
    // Only `none` is turned away; a rule that the list already holds is not looked for.
    if (rule != RecurrenceRule::none) {
        rules.append(rule);
    }
    return rules;
}

QList<RecurrenceRule> withRuleReplaced(QList<RecurrenceRule> rules, qsizetype index, RecurrenceRule rule) {
    // Choosing `none` does not remove the row: the old rule stays, and removal goes through
    // withRuleRemoved().
    if (index >= 0 && index < rules.size() && rule != RecurrenceRule::none) {
        rules[index] = rule;
    }
    return rules;
}

QList<RecurrenceRule> withRuleRemoved(QList<RecurrenceRule> rules, qsizetype index) {
    if (index >= 0 && index < rules.size()) {
        rules.removeAt(index);
    }
    return rules;
}

const QList<EventAlert>& alertChoices(bool isAllDay) {
    static const QList<EventAlert> timed{
        EventAlert::calendarDefault(), EventAlert::none(),        EventAlert::minutes(0),
        EventAlert::minutes(5),        EventAlert::minutes(10),   EventAlert::minutes(15),
        EventAlert::minutes(30),       EventAlert::minutes(60),   EventAlert::minutes(120),
        EventAlert::minutes(1440),     EventAlert::minutes(2880),
    };
    static const QList<EventAlert> allDay{
        EventAlert::calendarDefault(), EventAlert::none(),       EventAlert::minutes(0),
        EventAlert::minutes(360),      EventAlert::minutes(900), EventAlert::minutes(2340),
        EventAlert::minutes(9540),
    };
    return isAllDay ? allDay : timed;
}

QString alertLabel(const EventAlert& alert, bool isAllDay) {
    // The wording follows `isAllDay` and not the alert, so minutes(5) on an all-day event goes to
    // allDayReminderLabel() although that menu has no such item.
    if (const auto* minutes = std::get_if<EventAlert::MinutesBefore>(&alert.kind)) {
        return isAllDay ? allDayReminderLabel(minutes->minutes) : reminderOffsetLabel(minutes->minutes);
    }
    if (std::holds_alternative<EventAlert::CalendarDefault>(alert.kind)) {
        return L(QStringLiteral("既定の通知"), QStringLiteral("Default notification"));
    }
    return L(QStringLiteral("アラートなし"), QStringLiteral("No alert"));
}

}  // namespace EditorChoices
