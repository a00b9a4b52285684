#pragma once

#include "views/settings/settings_pane.h"

#include <QList>

class QAbstractButton;
class QComboBox;

// The settings window's Language tab: a picker of the interface language ("Use system setting" or one
// of the 32 languages, incomplete ones with their percentage) and the list of languages, each a row
// that chooses it, with a checkmark on the chosen one and how complete its translation is. A choice
// takes effect at once everywhere.
class LanguagePane final : public SettingsPane {
    Q_OBJECT

public:
    explicit LanguagePane(AppState& state, QWidget* parent = nullptr);

    // The row of the language at `index` of AppLanguage::all().
    [[nodiscard]] QAbstractButton* row(int index) const { return m_rows.value(index); }
    [[nodiscard]] QComboBox& picker() const { return *m_picker; }

protected:
    void refresh() override;

private:
    // The first picker row is "Use system setting", then a separator, then the languages.
    static constexpr int kFirstLanguageRow = 2;

    QComboBox* m_picker = nullptr;
    QList<QAbstractButton*> m_rows;
};
