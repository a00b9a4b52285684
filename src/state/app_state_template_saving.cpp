/*
 * Adds an event template to the list in memory and writes the whole list to its JSON file,
 * reporting a failed write in `errorMessage`.
 */
#include "foundation/text_chooser.h"
#include "state/app_state.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

bool AppState::addEventTemplate(EventTemplate eventTemplate) {
    eventTemplates = QList<EventTemplate>(eventTemplates.value()) << std::move(eventTemplate);
    // Stand-in writer until the shared one is in: the whole list, replaced atomically.
    QJsonArray array;
    for (const EventTemplate& saved : eventTemplates.value()) {
        array.append(toJson(saved));
    }
    // `QSaveFile` replaces the old file only at `commit`, so a failed write leaves that file
    // intact, while the new template stays in the list.
    QSaveFile file(QDir(appSupportDirectory()).filePath(QStringLiteral("event_templates.json")));
    if (file.open(QIODevice::WriteOnly) &&
        file.write(QJsonDocument(array).toJson(QJsonDocument::Compact)) >= 0 && file.commit()) {
        return true;
    }
    errorMessage = Lf(QStringLiteral("テンプレートを保存できませんでした: %@"),
                      QStringLiteral("The template could not be saved: %@"), file.errorString());
    return false;
}
