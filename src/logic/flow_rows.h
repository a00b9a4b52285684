#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <optional>

// Children laid out like words in a paragraph: left to right at their ideal sizes, a new row when the
// next child would pass the row limit, `spacing` between neighbours and between rows.
namespace FlowRows {

struct Placement {
    // The top-left corner of each child, in the children's order, relative to the container.
    QList<QPointF> origins;
    // The size the container asks for.
    QSizeF size;

    bool operator==(const Placement&) const = default;
};

// The children's places and the container's size for a row limit of `width`; no width (or an infinite
// one) keeps every child in one row. The first child of a row never wraps, even when it is wider than
// the limit. The size asked for is the given width whatever the children need, or, without a width,
// the children's widths with one spacing after each (the last one included); its height is the tops of
// the rows plus the height of the last row.
[[nodiscard]] Placement place(const QList<QSizeF>& idealSizes, qreal spacing, std::optional<qreal> width);

}  // namespace FlowRows
