#pragma once

#include "logic/month_grid.h"
#include "logic/view_style.h"
#include "views/month/event_chip.h"
#include "views/next_turn_reload.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class EventHoverPreview;
class QMimeData;

// The month mode of the main window: a row of weekday names over six weeks of day cells around the
// anchor's month. Each cell shows its day number (today circled), the day's weather while the weather
// is shown, and its events as chips as far as they fit, then how many more there are (a click on that
// line opens the day in the day view). A click on free space selects the day, a double click there (or the
// cell's menu) creates an event on it; a double click on a chip opens the event, its menu and hover card act
// on it, and dragging it onto another cell moves the event to that day. Drawn as one widget: chips and free
// space are found by geometry. It takes the state's changes on the next turn of the event loop.
class MonthView final : public QWidget {
    Q_OBJECT

public:
    using SelectDate = std::function<void(const QDateTime&)>;
    using OpenEvent = std::function<void(const CalendarEvent&)>;
    using CreateOn = std::function<void(const QDateTime&)>;

    // One day of the grid as it is drawn.
    struct Cell {
        QDateTime day;  // 00:00 of the day in the application time zone
        int dayNumber = 1;
        int dayOfWeek = Qt::Monday;
        bool inMonth = false;
        bool isToday = false;
        bool isSelected = false;
        std::optional<QString> weatherText;  // "12°/5°" when a forecast is shown
        QString weatherSymbol;
        QList<EventChipInfo> chips;  // every event of the day, in the day index's order
    };

    // What is under a point of the grid: a cell, and the chip of it or its line of events left out.
    struct Hit {
        int cell = 0;
        std::optional<int> chip;
        bool moreLine = false;
        bool operator==(const Hit&) const = default;
    };

    MonthView(AppState& state, SelectDate onSelectDate, OpenEvent onOpenEvent, CreateOn onCreateOn,
              QWidget* parent = nullptr);
    MonthView(AppState& state, SelectDate onSelectDate, OpenEvent onOpenEvent, CreateOn onCreateOn,
              EventHoverPreview& hoverPreview, QWidget* parent = nullptr);

    [[nodiscard]] const QList<Cell>& cells() const { return m_cells; }
    [[nodiscard]] const ViewStyle& style() const { return m_style; }
    // Hands the grid the state as it is now. Changes of the state reach it on the next turn.
    void reload();

    [[nodiscard]] QRectF headerRect() const;
    [[nodiscard]] QRectF gridRect() const;
    [[nodiscard]] double rowHeight() const;
    [[nodiscard]] QRectF cellRect(int cell) const;
    [[nodiscard]] MonthCellChips chipsShown(int cell) const;
    [[nodiscard]] QRectF chipRect(int cell, int chip) const;
    [[nodiscard]] std::optional<Hit> hitTest(const QPointF& point) const;
    // The cell a drag hovers over, highlighted.
    [[nodiscard]] std::optional<int> dropTarget() const { return m_dropTarget; }
    // The data a chip's drag carries: the event key as plain text.
    [[nodiscard]] static QMimeData* dragData(const CalendarEvent& event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] CellGrid cellGrid() const;
    [[nodiscard]] EventChip chipPainter() const;
    [[nodiscard]] QColor accentColor() const;
    [[nodiscard]] int shownEventCount() const;

    struct CellPainting;
    void paintHeader(QPainter& painter) const;
    void paintCell(QPainter& painter, int index, const CellPainting& with) const;
    void paintCellHeader(QPainter& painter, const Cell& cell, const QRectF& rect,
                         const CellPainting& with) const;
    void paintGridLines(QPainter& painter) const;
    void paintDropHighlight(QPainter& painter) const;

    // A press of the left button (else none, the event ignored): the card goes, and what is under it.
    [[nodiscard]] std::optional<Hit> leftPress(QMouseEvent* event);
    void hoverAt(const QPointF& point);
    void setHoveredChip(const std::optional<Hit>& hit);
    void startDrag(const Hit& hit);
    void showCellMenu(const QDateTime& day, const QPoint& globalPosition);
    // The cell a drag of this data over the point may drop on: text without addresses.
    [[nodiscard]] std::optional<int> dropCellFor(const QMimeData* data, const QPointF& point) const;

    AppState& m_state;
    EventHoverPreview& m_hoverPreview;
    SelectDate m_onSelectDate;
    OpenEvent m_onOpenEvent;
    CreateOn m_onCreateOn;
    QList<Cell> m_cells;
    ViewStyle m_style;
    bool m_weekStartsMonday = false;
    NextTurnReload m_reloads;
    std::optional<Hit> m_hoveredChip;
    std::optional<Hit> m_pressedChip;
    QPointF m_pressPosition;
    std::optional<int> m_dropTarget;
};
