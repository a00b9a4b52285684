#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class AppState;
class QLineEdit;
class QPushButton;
class QToolButton;
class QLabel;
class QVBoxLayout;
class QWidget;

// The sheet in which the user chooses the quoted symbols: the current list with remove buttons, preset
// chips in four categories and a field for any other symbol. Every change assigns the whole new list to
// `stockSymbols` once (which saves it and refreshes the quotes); the sheet keeps no copy and redraws
// from the state. "Done" closes it.
class StockSymbolsEditorView final : public QDialog {
    Q_OBJECT

public:
    struct Preset {
        QString symbol;
        QString name;
    };
    struct Category {
        QString name;
        QList<Preset> presets;
    };

    explicit StockSymbolsEditorView(AppState& state, QWidget* parent = nullptr);

    // The symbol (or each non-empty part of a text with ",") without spaces and tabs at either end,
    // appended when not listed yet; nothing is assigned when nothing is new.
    void addSymbol(const QString& symbol);
    // The list without every entry equal to `symbol`; the menu-bar symbol moves to the first one left
    // when it was this one.
    void removeSymbol(const QString& symbol);
    // The field's text in upper case added as above; the field is emptied in every case.
    void addCustomSymbol();

    [[nodiscard]] const QList<Category>& presets() const { return m_presets; }
    [[nodiscard]] QLineEdit& customField() const { return *m_customField; }
    [[nodiscard]] QPushButton& addButton() const { return *m_addButton; }
    // The chip of a preset symbol, or null.
    [[nodiscard]] QToolButton* chip(const QString& symbol) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void redraw();
    void rebuildRows();
    [[nodiscard]] QWidget* symbolRow(const QString& symbol);
    [[nodiscard]] QToolButton* presetChip(const Preset& preset);
    void styleChip(QToolButton& chip, bool selected);

    AppState& m_state;
    QList<Category> m_presets;
    QLabel* m_count;
    QLabel* m_empty;
    QWidget* m_rowsScroll;
    QVBoxLayout* m_rows;
    QList<std::pair<QString, QToolButton*>> m_chips;
    QLineEdit* m_customField;
    QPushButton* m_addButton;
    QPushButton* m_done;
};
