/*
 * Sets items out in equal columns, row by row, with as many columns as the width allows. Measuring
 * and placing share arrange(), which either just adds up the row heights or also sets each item's
 * geometry, so the height reported for a width is the one the grid then fills. The column count
 * depends on the widest item's minimum, so it can change when an item does.
 */
#include "views/appearance/adaptive_grid_layout.h"

#include <QWidget>

#include <algorithm>

AdaptiveGridLayout::AdaptiveGridLayout(int minimumColumnWidth, int columnSpacing, int rowSpacing,
                                       QWidget* parent)
    : QLayout(parent),
      m_minimumColumnWidth(minimumColumnWidth),
      m_columnSpacing(columnSpacing),
      m_rowSpacing(rowSpacing) {
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout() {
    // The layout owns its items, so it takes out and deletes the first one until takeAt() returns
    // null.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void AdaptiveGridLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

QLayoutItem* AdaptiveGridLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int AdaptiveGridLayout::columnMinimum() const {
    int widest = m_minimumColumnWidth;
    for (const QLayoutItem* item : m_items) {
        widest = std::max(widest, item->minimumSize().width());
    }
    return widest;
}

int AdaptiveGridLayout::columnsFor(int width) const {
    // One gap is added to the width because the last column has none after it: with columns of 96
    // and gaps of 6, a width of 300 gives 306 / 102 = 3. A width too small for one column still
    // gives 1.
    return std::max(1, (width + m_columnSpacing) / (columnMinimum() + m_columnSpacing));
}

QSize AdaptiveGridLayout::minimumSize() const {
    const int width = columnMinimum();
    return QSize(width, heightForWidth(width));
}

QSize AdaptiveGridLayout::sizeHint() const {
    const int width = 2 * columnMinimum() + m_columnSpacing;
    return QSize(width, heightForWidth(width));
}

int AdaptiveGridLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

void AdaptiveGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool apply) const {
    const int columns = columnsFor(rect.width());
    const int columnWidth = std::max(1, (rect.width() - (columns - 1) * m_columnSpacing) / columns);
    int y = rect.y();
    for (qsizetype rowStart = 0; rowStart < m_items.size(); rowStart += columns) {
        int rowHeight = 0;
        for (qsizetype i = rowStart; i < std::min<qsizetype>(rowStart + columns, m_items.size()); ++i) {
            QLayoutItem* item = m_items.at(i);
            const int height =
                item->hasHeightForWidth() ? item->heightForWidth(columnWidth) : item->sizeHint().height();
            rowHeight = std::max(rowHeight, height);
        }
        for (qsizetype i = rowStart; i < std::min<qsizetype>(rowStart + columns, m_items.size()); ++i) {
            const int column = static_cast<int>(i - rowStart);
            if (apply) {
                m_items.at(i)->setGeometry(
                    QRect(rect.x() + column * (columnWidth + m_columnSpacing), y, columnWidth, rowHeight));
            }
        }
        y += rowHeight + m_rowSpacing;
    }
    // The loop adds a gap after the last row too, which is taken off here; an empty grid has none
    // to take off.
    return m_items.isEmpty() ? 0 : y - rect.y() - m_rowSpacing;
}
