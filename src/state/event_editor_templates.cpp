// Event templates in the editor: filling the form from one, and saving the form as one.
#include "foundation/blank_trimming.h"
#include "foundation/text_chooser.h"
#include "state/app_state.h"
#include "state/event_editor_model.h"

#include <algorithm>
#include <limits>

void EventEditorModel::applyTemplate(const EventTemplate& eventTemplate) {
    summary = eventTemplate.title;
    if (eventTemplate.location) {
        location = *eventTemplate.location;
    }
    isAllDay = eventTemplate.isAllDay;
    if (canCreateZoomMeeting()) {
        isZoomMeeting = eventTemplate.isZoom;
    }
    if (eventTemplate.isAllDay) {
        return;
    }
    // The file may hold any length: one that no date can follow leaves the end as it is.
    const qint64 minutes = std::max<qint64>(eventTemplate.durationMinutes, 15);
    if (minutes > std::numeric_limits<qint64>::max() / 60) {
        return;
    }
    const QDateTime newEnd = start->addSecs(minutes * 60);
    if (!newEnd.isValid()) {
        return;
    }
    end = newEnd;
    endEdited = true;
}

void EventEditorModel::beginSaveTemplate() {
    templateName = summary.value();
    showSaveTemplate = true;
}

void EventEditorModel::saveAsTemplate() {
    EventTemplate saved;
    const QString title = trimmedOfSpacesAndTabs(summary.value());
    saved.title = title;
    saved.durationMinutes = std::max<qint64>(start->secsTo(end.value()) / 60, 15);
    // Trimmed as the event's own place is when saved: a place of blanks would blank out the place of
    // every form the template is applied to.
    if (const QString place = trimmedLocation(); !place.isEmpty()) {
        saved.location = place;
    }
    saved.isAllDay = isAllDay.value();
    saved.isZoom = isZoomMeeting.value();
    QString name =
        trimmedWhere(templateName.value(), [](QChar c) { return isSpaceOrTab(c) || isLineBreak(c); });
    if (name.isEmpty()) {
        name = title;
    }
    if (name.isEmpty()) {
        name = Lf(QStringLiteral("テンプレート%d"), QStringLiteral("Template %d"),
                  qint64(m_app.eventTemplates->size() + 1));
    }
    saved.name = name;
    saved.id = AppState::newTemplateId();
    showSaveTemplate = false;
    templateName = QString();
    m_app.addEventTemplate(saved);  // a failed write is reported there; the template stays usable
}

void EventEditorModel::cancelTemplateName() {
    showSaveTemplate = false;
    templateName = QString();
}
