#pragma once

#include "models/calendar_set.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QToolButton>

#include <optional>

class AppState;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The toolbar's calendar-set button: its icon is the symbol of the set that matches the calendars shown
// now (the default symbol when none does). Its menu applies a saved set, saves the view as a new set, and
// updates, renames or deletes the matching set; naming happens in a small sheet with a grid of symbols.
class CalendarSetMenu final : public QToolButton {
    Q_OBJECT

public:
    // The twelve symbols of the sheet; the first is the default.
    static const QStringList& symbolChoices();

    explicit CalendarSetMenu(AppState& state, QWidget* parent = nullptr);

    // The sheet for a new set of the calendars shown now, or for the name and symbol of `set`.
    void startNewSet();
    void startEditing(const CalendarSet& set);
    // "Save" in the sheet: stores the trimmed name and closes the sheet; nothing for a blank name or once
    // the sheet has closed (a second Return saves nothing).
    void saveSheet();

    [[nodiscard]] std::optional<CalendarSet> activeSet() const;
    // The menu as it would open now (rebuilt on every opening).
    [[nodiscard]] QMenu* calendarMenu() const { return m_menu; }
    void rebuildMenu();

    // The sheet while it is shown, and its parts.
    [[nodiscard]] QDialog* nameSheet() const { return m_sheet; }
    [[nodiscard]] bool showingNameSheet() const { return m_showingNameSheet; }
    [[nodiscard]] const QString& draftName() const { return m_draftName; }
    [[nodiscard]] const QString& draftSymbol() const { return m_draftSymbol; }
    [[nodiscard]] const std::optional<QString>& editingSetId() const { return m_editingSetId; }

private:
    void updateButton();
    void showSheet();
    void closeSheet();

    AppState& m_state;
    QMenu* m_menu = nullptr;
    bool m_showingNameSheet = false;
    QString m_draftName;
    QString m_draftSymbol;
    std::optional<QString> m_editingSetId;
    QPointer<QDialog> m_sheet;
};

// The sheet's content: title, name field, symbol grid, the count of shown calendars for a new set, and
// Cancel / Save. It reports edits and the buttons; the menu owns the draft.
class CalendarSetNameSheet final : public QDialog {
    Q_OBJECT

public:
    CalendarSetNameSheet(bool editing, const QString& name, const QString& symbol, int shownCalendars,
                         const QColor& accent, QWidget* parent);

    [[nodiscard]] QLineEdit* nameField() const { return m_name; }
    [[nodiscard]] QPushButton* saveButton() const { return m_save; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] QLabel* caption() const { return m_caption; }
    [[nodiscard]] QLabel* title() const { return m_title; }
    // The grid's button of a symbol.
    [[nodiscard]] QAbstractButton* symbolButton(const QString& symbol) const;

Q_SIGNALS:
    void nameEdited(const QString& name);
    void symbolChosen(const QString& symbol);
    void saveRequested();

private:
    QLabel* m_title = nullptr;
    QLineEdit* m_name = nullptr;
    QButtonGroup* m_symbols = nullptr;
    QLabel* m_caption = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};
