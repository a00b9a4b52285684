/*
 * Adapts the row placement in FlowRows to Qt's layout interface. Size questions and the final
 * arrangement run the same placement over the same shown items, which keeps the height promised
 * for a width in step with the rows then laid out. The layout owns its items and invalidates
 * itself when the items or the spacing change.
 */
#include "views/flow_layout.h"

#include "logic/flow_rows.h"

#include <QWidget>

#include <cmath>

namespace {

// Sizes keep the order of the items, since setGeometry matches item, size and origin by index.
QList<QSizeF> idealSizes(const QList<QLayoutItem*>& items) {
    QList<QSizeF> sizes;
    sizes.reserve(items.size());
    for (const QLayoutItem* item : items) {
        sizes.append(QSizeF(item->sizeHint()));
    }
    return sizes;
}

}  // namespace

FlowLayout::FlowLayout(int spacing, QWidget* parent) : QLayout(parent), m_spacing(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

// QLayout does not delete the items of a subclass. The widgets themselves are not deleted with
// their items.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

int FlowLayout::count() const {
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

// Ownership passes to the caller. Null past the end is also what stops the destructor's loop.
QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) {
        return nullptr;
    }
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

void FlowLayout::setSpacing(int spacing) {
    m_spacing = spacing;
    invalidate();
}

// An item counts as empty while its widget is hidden, so it leaves no gap or doubled spacing.
QList<QLayoutItem*> FlowLayout::shownItems() const {
    QList<QLayoutItem*> shown;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            shown.append(item);
        }
    }
    return shown;
}

// Rounded up so that a fractional extent is not cut off.
QSize FlowLayout::sizeFor(std::optional<int> width) const {
    const std::optional<qreal> limit = width ? std::optional<qreal>(*width) : std::nullopt;
    const QSizeF size = FlowRows::place(idealSizes(shownItems()), m_spacing, limit).size;
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

int FlowLayout::heightForWidth(int width) const {
    return sizeFor(width).height();
}

QSize FlowLayout::sizeHint() const {
    return sizeFor(std::nullopt);
}

QSize FlowLayout::minimumSize() const {
    // Narrower is always possible (more rows); the height for the width granted comes from
    // heightForWidth.
    return QSize(0, 0);
}

// Origins are relative to the layout's rectangle: with its corner at (10, 20), an origin of (46,
// 0) puts the item at (56, 20). Contents margins are not subtracted here or in sizeFor.
void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QList<QLayoutItem*> shown = shownItems();
    const QList<QSizeF> sizes = idealSizes(shown);
    const FlowRows::Placement placement = FlowRows::place(sizes, m_spacing, qreal(rect.width()));
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QPoint origin = rect.topLeft() + placement.origins.at(i).toPoint();
        shown.at(i)->setGeometry(QRect(origin, sizes.at(i).toSize()));
    }
}
