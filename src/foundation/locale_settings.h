#pragma once

#include "foundation/translation_tables.h"

#include <QObject>
#include <QString>

// The user's choice of interface language and the language in effect. The choice is stored under
// "appLanguage"; the empty text means: follow the system's preferred languages.
class LocaleSettings final : public QObject {
    Q_OBJECT

public:
    static LocaleSettings& shared();

    [[nodiscard]] const QString& selection() const { return m_selection; }
    [[nodiscard]] const QString& code() const { return m_code; }

    // Stores a changed choice and applies it at once; the same value again does nothing.
    void setSelection(const QString& selection);

    // Recomputes `code`, the Japanese flag and the translation table from the selection.
    void apply();

    // Tests: drop the shared object and the chooser's first-use state, so the next use starts afresh
    // from the preferences store.
    static void resetForTesting();

Q_SIGNALS:
    void selectionChanged();
    void codeChanged();
    // Sent after every apply, once the new table is in place: views redraw.
    void changed();

private:
    LocaleSettings();

    QString m_selection;
    QString m_code = QStringLiteral("ja");
};

// The chooser's process-wide state; LocaleSettings::apply writes it.
namespace TextChooserState {
// Chooses the texts of the language `code`: Japanese, English, or its table's.
void set(const QString& code);
void ensureInitialized();
void reset();
}  // namespace TextChooserState
