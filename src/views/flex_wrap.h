#pragma once

#include <QList>
#include <QWidget>

// Cells in a grid of three equally wide columns, filled row by row in the order given, each cell at
// the leading edge of its column, 6 apart both ways.
class FlexWrap final : public QWidget {
public:
    static constexpr int kColumns = 3;

    explicit FlexWrap(const QList<QWidget*>& cells, QWidget* parent = nullptr);

    // One cell per item, made by `content`, in the order of `items` (equal items get a cell each).
    template <typename Item, typename Content>
    static FlexWrap* of(const QList<Item>& items, Content content, QWidget* parent = nullptr) {
        QList<QWidget*> cells;
        cells.reserve(items.size());
        for (const Item& item : items) {
            cells.append(content(item));
        }
        return new FlexWrap(cells, parent);
    }

    [[nodiscard]] const QList<QWidget*>& cells() const { return m_cells; }

private:
    QList<QWidget*> m_cells;
};
