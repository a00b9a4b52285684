#pragma once

#include "views/sheet_dialog.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;

// The sheet in which a new calendar is named and given a colour before the sidebar creates it in an
// account or a local source. The name and the colour belong to the presenter, which hears of every
// change; the sheet only checks that the name is not blank and reports the choice: Add (or Return)
// calls `onCreate` once, Escape, Cancel and closing the window call `onCancel`. It never closes itself
// after Add: the presenter closes it (`finish`, which does not call `onCancel`).
class SidebarAddCalendarSheet final : public SheetDialog {
    Q_OBJECT

public:
    // Opens the colour chooser over `parent` and calls `chosen` with the colour picked, if any.
    using ColorPicker = std::function<void(QWidget* parent, const QColor& current,
                                           std::function<void(const QColor&)> chosen)>;

    SidebarAddCalendarSheet(QString targetLabel, QString name, QColor color, std::function<void()> onCreate,
                            std::function<void()> onCancel, QStringList presets, QWidget* parent);

    // The eight swatches the sidebar offers, blue first.
    [[nodiscard]] static const QStringList& presetColors();

    [[nodiscard]] const QString& name() const { return m_name; }
    [[nodiscard]] const QColor& color() const { return m_color; }
    void setColor(const QColor& color);
    [[nodiscard]] bool isCreating() const { return m_creating; }

    // The name is not blank once white space and line breaks are taken from its ends.
    [[nodiscard]] bool canCreate() const;
    // Marks the sheet as creating and calls `onCreate`; nothing when the name is blank or a creation was
    // already asked for.
    void submit();
    // The preset whose text the colour's six-digit text equals, or -1.
    [[nodiscard]] int ringedSwatch() const;

    [[nodiscard]] QLineEdit* nameField() const { return m_nameField; }
    [[nodiscard]] QPushButton* addButton() const { return m_add; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] const QList<QAbstractButton*>& swatches() const { return m_swatches; }
    [[nodiscard]] QAbstractButton* colorWell() const { return m_well; }
    [[nodiscard]] QLabel* titleSymbol() const { return m_titleSymbol; }

    // The chooser the colour well opens; tests answer in its place. Empty restores the colour dialog.
    static void setColorPicker(ColorPicker picker);

Q_SIGNALS:
    void nameChanged(const QString& name);
    void colorChanged(const QColor& color);

private:
    void updateAddButton();
    void applyColor();

    QStringList m_presets;
    QString m_name;
    QColor m_color;
    std::function<void()> m_onCreate;
    bool m_creating = false;
    QLabel* m_titleSymbol = nullptr;
    QLineEdit* m_nameField = nullptr;
    QList<QAbstractButton*> m_swatches;
    QAbstractButton* m_well = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_add = nullptr;
};
