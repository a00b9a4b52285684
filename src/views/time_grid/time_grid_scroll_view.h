#pragma once

#include "views/time_grid/time_grid_canvas_view.h"

#include <QScrollArea>

#include <optional>

// Shows the hour canvas in a vertically scrolling area: the canvas is always exactly as wide as the
// visible area and 24 hours high. The first scroll goes to the hour given at creation, as soon as the
// area is on screen with its sizes known (with the hour height then in force); later value changes,
// a new hour height included, never scroll again.
class TimeGridScrollView final : public QScrollArea {
    Q_OBJECT

public:
    TimeGridScrollView(TimeGridCanvasView::Values values, int scrollToHour, QWidget* parent = nullptr);

    // Hands new values to the canvas and fits it to the visible width.
    void apply(TimeGridCanvasView::Values values);

    [[nodiscard]] TimeGridCanvasView* canvas() const { return m_canvas; }
    // The vertical offset still to be applied by the first scroll: the top of the hour's row.
    [[nodiscard]] std::optional<double> pendingScrollY() const;

protected:
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitCanvas();
    void applyPendingScroll();

    TimeGridCanvasView* m_canvas;
    std::optional<int> m_pendingScrollHour;
};
