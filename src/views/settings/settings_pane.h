#pragma once

#include "logic/color_scheme.h"

#include <QString>
#include <QWidget>

class AppState;
class QFormLayout;
class QGroupBox;
class QLabel;
class QVBoxLayout;

// What the General, Accounts and Language panes of the settings window share: grouped form sections,
// footnotes in the caption font and the muted colour, colours taken again when the light or dark look
// changes, and texts that change language in place (bound with LanguageTexts, the state shown again by
// `refresh`).
class SettingsPane : public QWidget {
    Q_OBJECT

public:
    explicit SettingsPane(AppState& state, QWidget* parent = nullptr);

protected:
    // Shows the state as it is now; called after every change of language too.
    virtual void refresh() = 0;
    // The pane turned between light and dark: colours set by hand are taken again. Captions made with
    // `caption` follow by themselves; by default the pane is refreshed.
    virtual void schemeChanged() { refresh(); }

    // A titled group of rows added to `column`.
    QFormLayout* section(QVBoxLayout* column, const char* objectName, const QString& ja, const QString& en);
    // The label of a form row.
    QLabel* rowLabel(const QString& ja, const QString& en);
    // A caption or footnote: wrapped plain text in the caption font and the muted colour.
    QLabel* caption(const char* objectName);
    QLabel* caption(const char* objectName, const QString& ja, const QString& en);

    void changeEvent(QEvent* event) override;

    AppState& m_state;

private:
    ColorScheme m_scheme;
};
