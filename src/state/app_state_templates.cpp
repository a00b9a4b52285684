// Design templates (saved looks) and event templates: the two lists, their files and the operations that
// change them. Every change goes through the one writer of each file.
#include "foundation/blank_trimming.h"
#include "foundation/text_chooser.h"
#include "state/app_state.h"

#include <QUuid>

namespace {

// Keeps the whole list when nothing could be read as a list: a missing or broken file must not empty
// what the state already shows.
template <typename T>
void loadInto(StoredRecordList<T>& store, Published<QList<T>>& list) {
    QList<T> records = store.load();
    if (store.foundList()) {
        list = std::move(records);
    }
}

template <typename T>
bool writeTemplates(AppState& state, StoredRecordList<T>& store, const QList<T>& templates) {
    const std::optional<QString> failure = store.save(templates);
    if (!failure) {
        return true;
    }
    state.errorMessage = Lf(QStringLiteral("テンプレートを保存できませんでした: %@"),
                            QStringLiteral("The template could not be saved: %@"), *failure);
    return false;
}

template <typename T>
QList<T> withoutId(QList<T> templates, const QString& id) {
    templates.removeIf([&id](const T& record) { return record.id == id; });
    return templates;
}

}  // namespace

QString AppState::newTemplateId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void AppState::loadTemplates() {
    loadInto(m_designTemplateStore, designTemplates);
    loadInto(m_eventTemplateStore, eventTemplates);
}

bool AppState::saveDesignTemplates() {
    return writeTemplates(*this, m_designTemplateStore, designTemplates.value());
}

bool AppState::saveEventTemplates() {
    return writeTemplates(*this, m_eventTemplateStore, eventTemplates.value());
}

void AppState::saveDesignTemplate(const QString& name) {
    QString trimmed = trimmedWhere(name, [](QChar c) { return isSpaceOrTab(c) || isLineBreak(c); });
    if (trimmed.isEmpty()) {
        trimmed = Lf(QStringLiteral("テンプレート%d"), QStringLiteral("Template %d"),
                     static_cast<int>(designTemplates->size() + 1));
    }
    const DesignTemplate look{newTemplateId(),       trimmed,
                              themeId.value(),       backgroundImagePath.value(),
                              backgroundDim.value(), itemOpacity.value(),
                              fontFamilyId.value(),  eventFillStrength.value()};
    QList<DesignTemplate> templates = designTemplates.value();
    templates.append(look);
    designTemplates = std::move(templates);
    saveDesignTemplates();
}

void AppState::applyDesignTemplate(const DesignTemplate& look) {
    themeId = look.themeId;
    backgroundDim = look.backgroundDim;
    itemOpacity = look.itemOpacity.value_or(1.0);
    eventFillStrength = look.eventFillStrength.value_or(1.0);
    fontFamilyId = look.fontDesignId.value_or(QStringLiteral("system"));
    autoBackgroundName = std::nullopt;
    if (look.backgroundImagePath) {
        backgroundVideoPath = std::nullopt;  // a video would cover the look's picture
    }
    backgroundImagePath = look.backgroundImagePath;
}

void AppState::deleteDesignTemplate(const QString& id) {
    designTemplates = withoutId(designTemplates.value(), id);
    saveDesignTemplates();
}

bool AppState::addEventTemplate(EventTemplate eventTemplate) {
    QList<EventTemplate> templates = eventTemplates.value();
    templates.append(std::move(eventTemplate));
    eventTemplates = std::move(templates);
    return saveEventTemplates();  // a failed write keeps the template in the list until quit
}

void AppState::deleteEventTemplate(const QString& id) {
    eventTemplates = withoutId(eventTemplates.value(), id);
    saveEventTemplates();
}
