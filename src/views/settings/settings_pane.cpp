/*
 * Gives a settings pane its titled form sections, row labels and captions, with texts bound to the
 * interface language as they are made. A change of language ends in `refresh`, a change between
 * light and dark in `schemeChanged`.
 */
#include "views/settings/settings_pane.h"

#include "views/settings/pane_widgets.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

SettingsPane::SettingsPane(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_scheme(colorSchemeOf(this)) {
    // `refresh` is still pure virtual while this constructor runs, so it is only registered here;
    // the first call is left to the derived pane.
    LanguageTexts::follow(this, [this] { refresh(); });
}

QFormLayout* SettingsPane::section(QVBoxLayout* column, const char* objectName, const QString& ja,
                                   const QString& en) {
    auto* group = new QGroupBox(this);
    group->setObjectName(QLatin1String(objectName));
    LanguageTexts::title(group, ja, en);
    auto* form = new QFormLayout(group);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    column->addWidget(group);
    return form;
}

QLabel* SettingsPane::rowLabel(const QString& ja, const QString& en) {
    auto* label = new QLabel(this);
    LanguageTexts::text(label, ja, en);
    return label;
}

QLabel* SettingsPane::caption(const char* objectName) {
    QLabel* label = PaneWidgets::plainLabel(this);
    label->setObjectName(QLatin1String(objectName));
    PaneWidgets::caption(label, TextTone::muted);
    return label;
}

QLabel* SettingsPane::caption(const char* objectName, const QString& ja, const QString& en) {
    QLabel* label = caption(objectName);
    LanguageTexts::text(label, ja, en);
    return label;
}

void SettingsPane::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        const ColorScheme scheme = colorSchemeOf(this);
        // These events also come for changes that keep the scheme. The new value is stored before
        // the call, so an event raised by the recolouring itself compares equal and stops here.
        if (scheme != m_scheme) {
            m_scheme = scheme;
            schemeChanged();
        }
    }
}
