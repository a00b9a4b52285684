// The event editor's meeting rows, travel-time menu and copies in other calendars.
#include "foundation/text_chooser.h"
#include "logic/calendar_choice_groups.h"
#include "state/app_state.h"
#include "state/event_editor_model.h"

// Does nothing when no link is found, which includes every new event.
void EventEditorModel::joinMeeting() {
    if (const std::optional<MeetingLink> link = existingMeetingLink()) {
        m_app.joinMeeting(link->url);
    }
}

// The number of each choice is the minutes before the event, except for two markers: 0 for no
// travel time and -1 for the measured one. Code that reads a choice must sort these out before it
// counts with the number.
QList<std::pair<int, QString>> EventEditorModel::travelChoices() {
    QList<std::pair<int, QString>> choices{
        {0, L(QStringLiteral("なし"), QStringLiteral("None"))},
        {-1, L(QStringLiteral("自動（実測）"), QStringLiteral("Automatic (measured)"))}};
    for (const int minutes : {15, 30, 45, 60, 90}) {
        choices.append(
            {minutes, Lf(QStringLiteral("%d分前"), QStringLiteral("%d min before"), qint64(minutes))});
    }
    return choices;
}

QList<CalendarInfo> EventEditorModel::mirrorCandidates() const {
    // Copies are written to Google only: a local or read-only calendar would refuse them, and an event
    // in a local calendar takes no copies at all.
    const std::optional<CalendarInfo> target = targetCalendar();
    if (!target || target->provider != CalendarProvider::google) {
        return {};
    }
    QList<CalendarInfo> candidates;
    for (const CalendarInfo& calendar : writableCalendars(m_app.calendars.value())) {
        // The target calendar is left out because the event itself is written there.
        if (calendar.provider == CalendarProvider::google &&
            calendar.calendarKey() != targetCalendarKey.value()) {
            candidates.append(calendar);
        }
    }
    return candidates;
}

// A calendar has three states in the map: no entry means no copy, true a private copy, false a
// copy with the details. A missing key must therefore not be read as false.
QString EventEditorModel::mirrorChoiceTitle(const QString& calendarKey) const {
    const auto choice = mirrorSelections->constFind(calendarKey);
    if (choice == mirrorSelections->constEnd()) {
        return L(QStringLiteral("登録しない"), QStringLiteral("Do not add"));
    }
    return *choice ? L(QStringLiteral("非公開で登録"), QStringLiteral("Add as private"))
                   : L(QStringLiteral("内容も登録"), QStringLiteral("Add with the details"));
}

// The map is changed as a copy and assigned back whole, so the field goes from the old choices to
// the new in one step. Removing a key that is not there leaves the choices as they were.
void EventEditorModel::clearMirrorChoice(const QString& calendarKey) {
    QMap<QString, bool> selections = mirrorSelections.value();
    selections.remove(calendarKey);
    mirrorSelections = selections;
}

void EventEditorModel::setMirrorChoice(const QString& calendarKey, bool masked) {
    QMap<QString, bool> selections = mirrorSelections.value();
    // Replaces an earlier choice for the same calendar, so each has one at most.
    selections.insert(calendarKey, masked);
    mirrorSelections = selections;
}
