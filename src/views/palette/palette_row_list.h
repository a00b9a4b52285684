#pragma once

#include "views/palette/palette_row.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>

// The rows the palette shows, with the index of the highlighted one (which may lie outside the list:
// then none is highlighted).
class PaletteRowModel final : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<PaletteRow> rows);
    void setSelection(int selection);
    void setAccent(const QColor& accent) { m_accent = accent; }

    [[nodiscard]] const QList<PaletteRow>& rows() const { return m_rows; }
    [[nodiscard]] int selection() const { return m_selection; }
    [[nodiscard]] const QColor& accent() const { return m_accent; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The display role holds a row's title, for accessibility and tests.
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<PaletteRow> m_rows;
    int m_selection = 0;
    QColor m_accent;
};

// Paints one row: the proposed event with its badge and chips, a loaded event with its colour, or a
// command with its symbol and key; the highlighted row on an accent-coloured plate.
class PaletteRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The plate's opacity for a kind of row: 0.16 for events, 0.14 for commands.
    [[nodiscard]] static double highlightOpacity(const PaletteRow& row);
};
