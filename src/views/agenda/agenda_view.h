#pragma once

#include "logic/agenda_sections.h"
#include "logic/event_marks.h"
#include "logic/view_style.h"
#include "views/next_turn_reload.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class AppState;
class EventHoverPreview;
class ReminderRow;

// The agenda mode of the main window: one long list of day sections from the anchor's day on, as far
// as the loaded events reach. Each section has a heading that stays pinned at the top while its rows
// scroll beneath it, then the reminders due that day, then the day's events. A double click on an event
// row opens it; rows have the event menu and the hover card. The list is drawn, not built of widgets:
// a row costs its height until it scrolls into view, where it is measured and drawn (reminder rows get
// their widget there). It takes the state's changes on the next turn of the event loop.
class AgendaView final : public QAbstractScrollArea {
    Q_OBJECT

public:
    using OpenEvent = std::function<void(const CalendarEvent&)>;

    enum class RowKind { header, reminder, event };

    struct Row {
        RowKind kind = RowKind::header;
        int section = 0;
        int index = 0;      // of the reminder or event in its section
        double top = 0;     // in the list
        double height = 0;  // estimated until measured
        bool measured = false;
    };

    AgendaView(AppState& state, OpenEvent onOpenEvent, QWidget* parent = nullptr);
    AgendaView(AppState& state, OpenEvent onOpenEvent, EventHoverPreview& hoverPreview,
               QWidget* parent = nullptr);
    ~AgendaView() override;

    [[nodiscard]] const QList<AgendaSection>& sections() const { return m_sections; }
    // The event of a section's row.
    [[nodiscard]] const CalendarEvent& event(int section, int index) const {
        return m_events[m_sections[section].events[index]];
    }
    [[nodiscard]] const QList<Row>& rows() const { return m_rows; }
    [[nodiscard]] double contentHeight() const;
    [[nodiscard]] int measuredRowCount() const;
    // The row under a point of the viewport (none under the pinned heading).
    [[nodiscard]] std::optional<int> rowAt(const QPointF& viewportPoint) const;
    // Where a row lies in the viewport.
    [[nodiscard]] QRectF rowRect(int row) const;
    // The section whose heading is pinned at the top, and where the heading is drawn.
    [[nodiscard]] std::optional<int> pinnedSection() const;
    [[nodiscard]] QRectF pinnedHeaderRect() const;
    // The reminder rows in view.
    [[nodiscard]] QList<ReminderRow*> reminderRows() const;
    [[nodiscard]] static QString emptyText();
    // Hands the list the state as it is now.
    void reload();

protected:
    using QAbstractScrollArea::event;  // Qt's handler, which the accessor event() would otherwise hide
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class PinnedHeader;

    // What an event row shows, worked out when it first comes into view.
    struct EventLines {
        QStringList title;
        QStringList location;
        QStringList description;
        QString start;
        QString end;
        EventMarks marks;
        double titleLineHeight = 0;
    };

    struct Fonts {
        QFont header;
        QFont allDay;
        QFont start;
        QFont end;
        QFont title;
        QFont detail;
        QFont empty;
        // Line heights of the fonts above, measured once: rows are estimated by the thousand.
        double headerLine = 0;
        double allDayLine = 0;
        double startLine = 0;
        double endLine = 0;
        double titleLine = 0;
        double detailLine = 0;
    };

    void buildRows();
    [[nodiscard]] double estimateHeight(const Row& row) const;
    [[nodiscard]] double measure(int row);
    [[nodiscard]] EventLines eventLines(const CalendarEvent& event) const;
    [[nodiscard]] double headerHeight() const;
    [[nodiscard]] double detailsWidth() const;
    void placeRows();
    void updateTops();
    // Measures the rows in view, places the reminder widgets and the pinned heading.
    void layoutVisible();
    [[nodiscard]] int rowAtContentY(double y) const;
    [[nodiscard]] const CalendarEvent* eventOf(const Row& row) const;
    [[nodiscard]] QString headingOf(int section) const;

    void paintHeader(QPainter& painter, const QRectF& rect, int section) const;
    void paintEventRow(QPainter& painter, const QRectF& rect, int row) const;
    void hoverAt(const QPointF& point);

    AppState& m_state;
    EventHoverPreview& m_hoverPreview;
    OpenEvent m_onOpenEvent;
    QList<CalendarEvent> m_events;  // the state's events the sections point into
    QList<AgendaSection> m_sections;
    QList<Row> m_rows;
    QHash<int, EventLines> m_eventLines;                   // by row, for the rows measured
    mutable QHash<int, QString> m_headings;                // by section, made when first drawn
    QHash<QString, QPointer<ReminderRow>> m_reminderRows;  // by reminder id, the rows in view
    PinnedHeader* m_pinnedHeader;
    ViewStyle m_style;
    Fonts m_fonts;
    QDateTime m_anchor;
    double m_layoutWidth = -1;
    NextTurnReload m_reloads;
};
