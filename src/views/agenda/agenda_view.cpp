/*
 * Shows events and reminders as one scrolling list grouped by day, with the heading of the topmost
 * day held in view. A reload turns the state into sections and these into a flat list of rows with
 * estimated heights; rows are measured as they come into view, which shifts the rows below them.
 * Headings and events are painted, while reminders are child widgets moved along with the scroll
 * position. Painting and mouse handling both rely on the row tops, so rows must be built and laid
 * out before either. The broken text lines are stored by row number and dropped whenever the rows
 * or the width change.
 */
#include "views/agenda/agenda_view.h"

#include "foundation/app_time_zone.h"
#include "foundation/clock.h"
#include "foundation/date_formatting.h"
#include "foundation/date_texts.h"
#include "foundation/html_to_text.h"
#include "foundation/text_chooser.h"
#include "logic/event_block_style.h"
#include "state/app_state.h"
#include "views/event_badges.h"
#include "views/event_menu.h"
#include "views/hover/event_hover_preview.h"
#include "views/hover/line_limited_label.h"
#include "views/hover/make_hover_info.h"
#include "views/reminder_row.h"
#include "views/style/app_font.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/state_view_style.h"
#include "views/style/view_environment.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHeaderPaddingX = 16;
constexpr double kHeaderPaddingY = 8;
constexpr double kRowPaddingX = 16;
constexpr double kRowPaddingY = 10;
constexpr double kReminderPaddingY = 8;
constexpr double kTimeColumn = 64;
constexpr double kColumnSpacing = 12;
constexpr double kBarWidth = 4;
constexpr double kTimeSpacing = 2;
constexpr double kDetailSpacing = 3;
constexpr double kTitleSpacing = 5;
constexpr double kMeetingBadge = 15;
constexpr double kStatusBadge = 13;
constexpr double kLocationSymbol = 12;
constexpr double kDivider = 1;
constexpr double kEventDividerIndent = 120;
constexpr double kReminderDividerIndent = 44;
constexpr double kEmptyPadding = 40;
constexpr double kBarOpacity = 0.92;
constexpr int kManyLines = 50;
constexpr int kDescriptionLines = 2;
constexpr qsizetype kMaximumStoredTexts = 2000;

double lineHeight(const QFont& font) {
    return QFontMetricsF(font).height();
}

// White space alone counts as no text: a location of two blanks gets neither a line nor a symbol,
// although estimateHeight() leaves room for one until the row is measured.
bool hasVisibleText(const std::optional<QString>& text) {
    if (!text) {
        return false;
    }
    return std::any_of(text->cbegin(), text->cend(), [](QChar c) { return !c.isSpace(); });
}

// Reading HTML is slow: each description is turned into plain text once.
QString plainDescription(const QString& description) {
    // Shared by all agenda views and not locked, so it may be used from one thread only. The key
    // is the description itself: an edited description simply gets an entry of its own.
    static QHash<QString, QString> plain;
    if (const auto found = plain.constFind(description); found != plain.cend()) {
        return *found;
    }
    // The whole store is emptied when it is full, so it never holds more than 2000 texts. Texts
    // given out earlier are not affected, since each caller has its own QString.
    if (plain.size() >= kMaximumStoredTexts) {
        plain.clear();
    }
    return *plain.insert(description, htmlToPlainText(description));
}

}  // namespace

// The heading of the section at the top, drawn over the rows (reminder rows are widgets of their own).
class AgendaView::PinnedHeader final : public QWidget {
public:
    explicit PinnedHeader(AgendaView& view, QWidget* parent) : QWidget(parent), m_view(view) {
        // Clicks and moves over the heading go on to the viewport beneath; rowAt() then sees to it
        // that they don't hit the row hidden behind it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Set by placeRows(); while it is empty nothing is painted.
    std::optional<int> section;

protected:
    void paintEvent(QPaintEvent*) override {
        if (section) {
            QPainter painter(this);
            // The widget itself is moved to the heading's place, so it paints from its own origin,
            // with the same function as the headings in the list.
            m_view.paintHeader(painter, QRectF(0, 0, width(), height()), *section);
        }
    }

private:
    AgendaView& m_view;
};

AgendaView::AgendaView(AppState& state, OpenEvent onOpenEvent, QWidget* parent)
    : AgendaView(state, std::move(onOpenEvent), EventHoverPreview::shared(), parent) {}

AgendaView::AgendaView(AppState& state, OpenEvent onOpenEvent, EventHoverPreview& hoverPreview,
                       QWidget* parent)
    : QAbstractScrollArea(parent),
      m_state(state),
      m_hoverPreview(hoverPreview),
      m_onOpenEvent(std::move(onOpenEvent)),
      m_pinnedHeader(new PinnedHeader(*this, viewport())),
      m_reloads(*this, [this] { reload(); }) {
    setObjectName(QStringLiteral("agendaView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the bar always there, the viewport's width does not depend on how long the list is.
    // Otherwise measuring could show or hide the bar, and the new width would call for measuring
    // again.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without tracking, moves arrive only while a button is held, and those are the ones
    // mouseMoveEvent() ignores.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    m_reloads.follow(m_state,
                     {&AppState::eventsChanged, &AppState::remindersChanged, &AppState::navigationChanged,
                      &AppState::appearanceChanged, &AppState::settingsChanged, &AppState::calendarsChanged});
    reload();
}

AgendaView::~AgendaView() = default;

QString AgendaView::emptyText() {
    return L(QStringLiteral("表示できる予定がありません"), QStringLiteral("No events to show"));
}

// Takes everything from the state anew. The order matters: the fonts come before any height, and
// the place of the first row in view is read from the old rows and sections before they are
// replaced.
void AgendaView::reload() {
    m_reloads.reloaded();
    const ViewStyle style = viewStyleOf(m_state);
    // A title font equal to QFont() means that no fonts have been made yet, so the first run makes
    // them even if the scale equals the one m_style started with.
    const bool restyled = style.fontScale != m_style.fontScale || m_fonts.title == QFont();
    m_style = style;
    // The rows' environment: reminder rows take their text scale from it.
    setViewStyle(this, m_style);
    const double s = m_style.fontScale;
    if (restyled) {
        m_fonts.header = AppFont::pixelFont(13 * s, QFont::DemiBold);
        m_fonts.allDay = AppFont::pixelFont(12 * s);
        m_fonts.start = AppFont::pixelFont(13 * s, QFont::Medium);
        m_fonts.end = AppFont::pixelFont(11 * s);
        m_fonts.title = AppFont::pixelFont(14 * s, QFont::Medium);
        m_fonts.detail = AppFont::pixelFont(12 * s);
        m_fonts.empty = AppFont::pixelFont(12);
        m_fonts.headerLine = lineHeight(m_fonts.header);
        m_fonts.allDayLine = lineHeight(m_fonts.allDay);
        m_fonts.startLine = lineHeight(m_fonts.start);
        m_fonts.endLine = lineHeight(m_fonts.end);
        m_fonts.titleLine = lineHeight(m_fonts.title);
        m_fonts.detailLine = lineHeight(m_fonts.detail);
    }
    const QDateTime anchor = m_state.anchorDate.value();
    // Only the day counts: an anchor that goes from 9:00 to 17:00 on the same day leaves the list
    // where it is.
    const bool moved = !AppCalendar::current().isSameDay(anchor, m_anchor);
    m_anchor = anchor;
    // The first row in view keeps its place, unless the list now begins at another day.
    struct Kept {
        QDateTime day;
        RowKind kind;
        int index;
        double offset;
    };
    std::optional<Kept> kept;
    // An empty list gives -1 here, and then there is no place to keep.
    const int first = rowAtContentY(verticalScrollBar()->value());
    if (!moved && first >= 0 && m_rows[first].section < m_sections.size()) {
        const Row& row = m_rows[first];
        // The row is remembered by day, kind and position within its section, because its row
        // number changes when rows above it come or go. The offset is the part already scrolled
        // past: a scroll value of 250 with the row's top at 230 gives 20.
        kept = Kept{m_sections[row.section].day, row.kind, row.index, verticalScrollBar()->value() - row.top};
    }
    // The sections refer to events by their position in m_events, so the two must always be
    // replaced together.
    m_events = m_state.events.value();
    m_sections = agendaSections(m_events, m_state.reminders.value(), m_state.showReminders.value(), anchor);
    // Headings are stored by section number and worded relative to the current time, so neither
    // the numbers nor the words can be carried over.
    m_headings.clear();
    // placeRows() keeps the widget of a reminder that has not changed, so a new style has to be
    // passed on to it here.
    for (const QPointer<ReminderRow>& row : std::as_const(m_reminderRows)) {
        if (row) {
            row->refreshStyle();
        }
    }
    buildRows();
    // Stays 0, the top of the list, when the anchor's day has changed or the remembered row is
    // gone.
    int scroll = 0;
    if (kept) {
        for (const Row& row : std::as_const(m_rows)) {
            if (m_sections[row.section].day == kept->day && row.kind == kept->kind &&
                row.index == kept->index) {
                // The heights above the row are estimates again, so its top may differ from
                // before: with a new top of 400 and an offset of 20 the list scrolls to 420.
                scroll = int(std::round(row.top + kept->offset));
                break;
            }
        }
    }
    verticalScrollBar()->setValue(scroll);
    // Moving the bar lays the rows out by way of scrollContentsBy(), but only if its value
    // changes; this call covers the case where it does not.
    layoutVisible();
    viewport()->update();
}

// Flattens the sections: each gives its heading, then its reminders, then its events, and `index`
// starts at 0 for each kind. Two reminders and three events make six rows. That the heading comes
// first and the section's rows stay together is what the pinned heading relies on.
void AgendaView::buildRows() {
    m_rows.clear();
    m_eventLines.clear();
    // Noted here so that layoutVisible() does not take the fresh rows for ones laid out at another
    // width.
    m_layoutWidth = viewport()->width();
    for (int section = 0; section < m_sections.size(); ++section) {
        m_rows.append(Row{RowKind::header, section, 0});
        for (int i = 0; i < m_sections[section].reminders.size(); ++i) {
            m_rows.append(Row{RowKind::reminder, section, i});
        }
        for (int i = 0; i < m_sections[section].events.size(); ++i) {
            m_rows.append(Row{RowKind::event, section, i});
        }
    }
    // Estimates are enough for the scroll range; breaking the text of every event would make a
    // long list slow to load.
    for (Row& row : m_rows) {
        row.height = estimateHeight(row);
    }
    updateTops();
}

// Adds up the heights from the top, so heights of 32 and 50 give tops of 0, 32 and 82. It must run
// after any change of a height, because rowAtContentY() searches the tops and needs them in
// ascending order.
void AgendaView::updateTops() {
    double top = 0;
    for (Row& row : m_rows) {
        row.top = top;
        top += row.height;
    }
    // The tops are complete before the bar is touched: a shorter range can pull its value down,
    // which leads back into layoutVisible() while this call is still running.
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(1, viewport()->height()));
    bar->setSingleStep(20);
    // The range ends where the last row meets the lower edge: a content height of 900.4 in a
    // viewport of 600 gives 301. A list that fits gives 0.
    bar->setRange(0, std::max(0, int(std::ceil(top)) - viewport()->height()));
}

double AgendaView::contentHeight() const {
    return m_rows.isEmpty() ? 0 : m_rows.last().top + m_rows.last().height;
}

int AgendaView::measuredRowCount() const {
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row& row) { return row.measured; }));
}

double AgendaView::headerHeight() const {
    return 2 * kHeaderPaddingY + m_fonts.headerLine;
}

// The width left for title, location and description. At scale 1 a viewport of 400 leaves 400 - 32
// - 64 - 24 - 4 = 276. The lower limit keeps the width for line breaking positive in a very narrow
// view.
double AgendaView::detailsWidth() const {
    const double s = m_style.fontScale;
    return std::max(20.0,
                    m_layoutWidth - 2 * kRowPaddingX - kTimeColumn * s - 2 * kColumnSpacing - kBarWidth);
}

// Goes from the row to the section's list of positions and from there into m_events. The pointer
// is good only until the next reload replaces m_events; headings and reminders give null.
const CalendarEvent* AgendaView::eventOf(const Row& row) const {
    if (row.kind != RowKind::event || row.section >= m_sections.size()) {
        return nullptr;
    }
    const QList<qsizetype>& events = m_sections[row.section].events;
    return row.index < events.size() ? &m_events[events[row.index]] : nullptr;
}

// Counts one line each for title, location and description, without breaking any text. A title
// that needs three lines is therefore too low here until measure() corrects it. For headings the
// estimate is already exact.
double AgendaView::estimateHeight(const Row& row) const {
    const double s = m_style.fontScale;
    switch (row.kind) {
        case RowKind::header:
            return headerHeight();
        case RowKind::reminder:
            return 2 * kReminderPaddingY + std::max(15 * s, m_fonts.titleLine) + kDivider;
        case RowKind::event:
            break;
    }
    // Not checked for null: the row must come from buildRows() and match the current sections.
    const CalendarEvent& event = *eventOf(row);
    const double time =
        event.isAllDay ? m_fonts.allDayLine : m_fonts.startLine + kTimeSpacing + m_fonts.endLine;
    double details = std::max(m_fonts.titleLine, kMeetingBadge * s);
    // Reading the texts is left to the measuring: a guess from their presence will do.
    if (event.location && !event.location->isEmpty()) {
        details += kDetailSpacing + m_fonts.detailLine;
    }
    if (event.description && !event.description->isEmpty()) {
        details += kDetailSpacing + m_fonts.detailLine;
    }
    return 2 * kRowPaddingY + std::max(time, details) + kDivider;
}

// Breaks an event's texts into the lines that fit the current width. Both the measured height and
// the painting use this result, so what is painted fits the row.
AgendaView::EventLines AgendaView::eventLines(const CalendarEvent& event) const {
    const double s = m_style.fontScale;
    EventLines lines;
    lines.marks = eventMarks(event);
    // With both badges at scale 1 this is 15 + 5 + 13 + 5 = 38, so a details width of 276 leaves
    // 238 for the title. paintEventRow() must use the same sizes and gaps.
    const double badges = (lines.marks.meeting ? kMeetingBadge * s + kTitleSpacing : 0) +
                          (lines.marks.hasStatusMark ? kStatusBadge * s + kTitleSpacing : 0);
    const double width = detailsWidth();
    QString title = event.summary;
    lines.title = limitedLines(title.isEmpty() ? QStringLiteral(" ") : title, m_fonts.title,
                               std::max(10.0, width - badges), kManyLines);
    // The taller of the title's lines and the badges; paintEventRow() centres both on the middle
    // of this height.
    lines.titleLineHeight =
        std::max({lines.title.size() * m_fonts.titleLine, lines.marks.meeting ? kMeetingBadge * s : 0.0,
                  lines.marks.hasStatusMark ? kStatusBadge * s : 0.0});
    if (hasVisibleText(event.location)) {
        // The 4 is the gap between symbol and text, which the painting repeats.
        lines.location = limitedLines(*event.location, m_fonts.detail,
                                      std::max(10.0, width - kLocationSymbol * s - 4), kManyLines);
    }
    if (event.description) {
        const QString plain = plainDescription(*event.description);
        // Checked after the conversion, since a description can consist of markup without any
        // text.
        if (!plain.isEmpty()) {
            lines.description = limitedLines(plain, m_fonts.detail, width, kDescriptionLines);
        }
    }
    // An all-day event leaves both times empty; the painting writes a fixed label in their place.
    if (!event.isAllDay) {
        const DateFormatter& time = cachedDateFormatter(QStringLiteral("jmm"));
        lines.start = time.format(event.start);
        lines.end = time.format(event.end);
    }
    return lines;
}

// Gives the exact height and stores the broken lines for painting. The new height is only
// returned: the caller puts it into the row and then has to bring the tops up to date.
double AgendaView::measure(int index) {
    Row& row = m_rows[index];
    row.measured = true;
    switch (row.kind) {
        case RowKind::header:
            return headerHeight();
        case RowKind::reminder: {
            // Laid out at the width that placeRows() gives the widget, so that the height fits it.
            const ReminderItem& item = m_sections[row.section].reminders[row.index];
            return 2 * kReminderPaddingY +
                   ReminderRow::layout(item, false, m_layoutWidth - 2 * kRowPaddingX, m_style.fontScale)
                       .height +
                   kDivider;
        }
        case RowKind::event:
            break;
    }
    const CalendarEvent& event = *eventOf(row);
    const EventLines lines = eventLines(event);
    const double time =
        event.isAllDay ? m_fonts.allDayLine : m_fonts.startLine + kTimeSpacing + m_fonts.endLine;
    double details = lines.titleLineHeight;
    if (!lines.location.isEmpty()) {
        details += kDetailSpacing + lines.location.size() * m_fonts.detailLine;
    }
    if (!lines.description.isEmpty()) {
        details += kDetailSpacing + lines.description.size() * m_fonts.detailLine;
    }
    m_eventLines.insert(index, lines);
    // Rounded up before the divider is added: 57.3 becomes 58 and the row 59 high.
    return std::ceil(2 * kRowPaddingY + std::max(time, details)) + kDivider;
}

// Finds the last row whose top is not below `y`: with tops of 0, 32 and 82, 40 gives row 1. Values
// above the list give the first row and values past its end the last, so a caller that needs a
// true hit must check the bounds itself. Only an empty list gives -1.
int AgendaView::rowAtContentY(double y) const {
    if (m_rows.isEmpty()) {
        return -1;
    }
    const auto after = std::upper_bound(m_rows.cbegin(), m_rows.cend(), y,
                                        [](double value, const Row& row) { return value < row.top; });
    return std::max(0, int(after - m_rows.cbegin()) - 1);
}

void AgendaView::layoutVisible() {
    if (viewport()->width() != m_layoutWidth) {
        // Heights depend on the width: the rows are measured again as they come into view, and the
        // first row in view stays where it was.
        const int first = rowAtContentY(verticalScrollBar()->value());
        const double offset = first >= 0 ? verticalScrollBar()->value() - m_rows[first].top : 0;
        // Set before the bar is changed, as that can call layoutVisible() again, and the inner
        // call must not take this for another change of width.
        m_layoutWidth = viewport()->width();
        m_eventLines.clear();
        for (Row& row : m_rows) {
            row.measured = false;
            row.height = estimateHeight(row);
        }
        updateTops();
        if (first >= 0) {
            verticalScrollBar()->setValue(int(std::round(m_rows[first].top + offset)));
        }
    }
    // Measuring changes only the rows in view and those below them, so the first row keeps its place.
    for (int pass = 0; pass < 4; ++pass) {
        // Rows that turn out lower than estimated let more rows into view, which then need
        // measuring too. Ten rows estimated at 60 fill a viewport of 600; measured at 50 they fill
        // only 500, and the next pass measures two more. It ends once no height changes, after
        // four passes at the latest.
        bool changed = false;
        const double top = verticalScrollBar()->value();
        const double bottom = top + viewport()->height();
        for (int i = std::max(0, rowAtContentY(top)); i < m_rows.size() && m_rows[i].top < bottom; ++i) {
            if (!m_rows[i].measured) {
                const double height = measure(i);
                changed = changed || height != m_rows[i].height;
                m_rows[i].height = height;
            }
        }
        if (!changed) {
            break;
        }
        updateTops();
    }
    placeRows();
}

// Gives each reminder in view a widget, matched by the item's id. Widgets are taken out of
// m_reminderRows as they are used, so whatever is left there afterwards has gone out of view or
// out of the list.
void AgendaView::placeRows() {
    const double scroll = verticalScrollBar()->value();
    const double top = scroll;
    const double bottom = scroll + viewport()->height();
    QHash<QString, QPointer<ReminderRow>> kept;
    for (int i = std::max(0, rowAtContentY(top)); i < m_rows.size() && m_rows[i].top < bottom; ++i) {
        const Row& row = m_rows[i];
        if (row.kind != RowKind::reminder) {
            continue;
        }
        const ReminderItem& item = m_sections[row.section].reminders[row.index];
        QPointer<ReminderRow> widget = m_reminderRows.take(item.id);
        // A widget shows the item it was made with; a changed item gets a new one.
        if (widget && widget->item() != item) {
            widget->hide();
            widget->deleteLater();
            widget = nullptr;
        }
        if (!widget) {
            widget = new ReminderRow(m_state, item, false, viewport());
        }
        // The viewport is the parent, so the scroll value is taken off: a row at 500 with the list
        // scrolled to 450 puts the widget at 50 + 8 = 58. The divider's height is left out because
        // paintEvent() draws it on the viewport, below the widget.
        widget->setGeometry(QRectF(kRowPaddingX, row.top - scroll + kReminderPaddingY,
                                   std::max(1.0, m_layoutWidth - 2 * kRowPaddingX),
                                   std::max(1.0, row.height - 2 * kReminderPaddingY - kDivider))
                                .toAlignedRect());
        widget->show();
        kept.insert(item.id, widget);
    }
    // A row may be gone from inside its own click (a ticked task): never deleted at once.
    for (const QPointer<ReminderRow>& gone : std::as_const(m_reminderRows)) {
        if (gone) {
            gone->hide();
            gone->deleteLater();
        }
    }
    m_reminderRows = std::move(kept);

    const std::optional<int> section = pinnedSection();
    m_pinnedHeader->section = section;
    m_pinnedHeader->setVisible(section.has_value());
    if (section) {
        m_pinnedHeader->setGeometry(pinnedHeaderRect().toAlignedRect());
        // Reminder widgets made above are stacked over their older siblings, so the heading has to
        // be brought back to the front each time.
        m_pinnedHeader->raise();
        m_pinnedHeader->update();
    }
}

// The section of the first row in view, even when that row is the section's own heading; the
// pinned one then lies over it.
std::optional<int> AgendaView::pinnedSection() const {
    const int first = rowAtContentY(verticalScrollBar()->value());
    if (first < 0) {
        return std::nullopt;
    }
    return m_rows[first].section;
}

// In viewport coordinates. With a heading height of 32 and the next heading 20 below the upper
// edge, the top is 20 - 32 = -12, so the two just touch. A next heading at 50 would give 18, which
// is cut to 0.
QRectF AgendaView::pinnedHeaderRect() const {
    const std::optional<int> section = pinnedSection();
    if (!section) {
        return {};
    }
    const double height = headerHeight();
    double top = 0;
    // The next section's heading pushes this one up as it arrives.
    const int first = rowAtContentY(verticalScrollBar()->value());
    for (int i = first + 1; i < m_rows.size(); ++i) {
        if (m_rows[i].kind == RowKind::header) {
            top = std::min(0.0, m_rows[i].top - verticalScrollBar()->value() - height);
            break;
        }
    }
    return QRectF(0, top, viewport()->width(), height);
}

// In viewport coordinates, so it holds only for the current scroll value.
QRectF AgendaView::rowRect(int row) const {
    if (row < 0 || row >= m_rows.size()) {
        return {};
    }
    return QRectF(0, m_rows[row].top - verticalScrollBar()->value(), viewport()->width(), m_rows[row].height);
}

// Points on the pinned heading hit nothing, since the row there is covered. The bounds are checked
// before the search, which would otherwise give the last row for the empty space below a short
// list. The result may be a heading or a reminder; callers leave those out through eventOf().
std::optional<int> AgendaView::rowAt(const QPointF& viewportPoint) const {
    if (m_rows.isEmpty() || (m_pinnedHeader->isVisible() && pinnedHeaderRect().contains(viewportPoint))) {
        return std::nullopt;
    }
    const double y = viewportPoint.y() + verticalScrollBar()->value();
    if (y < 0 || y >= contentHeight()) {
        return std::nullopt;
    }
    return rowAtContentY(y);
}

// Sorted by position because the hash has no order. While the view itself is hidden the list is
// empty, as no child counts as visible then.
QList<ReminderRow*> AgendaView::reminderRows() const {
    QList<ReminderRow*> rows;
    for (const QPointer<ReminderRow>& row : m_reminderRows) {
        if (row && row->isVisible()) {
            rows.append(row);
        }
    }
    std::sort(rows.begin(), rows.end(), [](ReminderRow* a, ReminderRow* b) { return a->y() < b->y(); });
    return rows;
}

// Worded once and kept until the next reload clears it. `section` must be valid, which
// paintHeader() checks before it asks.
QString AgendaView::headingOf(int section) const {
    auto found = m_headings.constFind(section);
    if (found == m_headings.cend()) {
        found = m_headings.insert(section, dayHeadingText(m_sections[section].day, Clock::shared().now()));
    }
    return *found;
}

void AgendaView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The range depends on the viewport's height, which layoutVisible() does not look at; it
    // handles only a change of width.
    updateTops();
    layoutVisible();
}

// The distances are not needed, since everything is placed from the bar's value. The preview is
// hidden because another row may now be under the pointer.
void AgendaView::scrollContentsBy(int, int) {
    m_hoverPreview.hide();
    layoutVisible();
    viewport()->update();
}

void AgendaView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    // Rows are laid out from the left edge and shown from the right one right to left.
    const LayoutMirror mirror{0, double(viewport()->width()), isRightToLeft()};
    if (m_rows.isEmpty()) {
        painter.setPen(mutedTextColor(this));
        drawTextAt(painter,
                   mirror.topLeft(QPointF(kEmptyPadding, kEmptyPadding),
                                  QFontMetricsF(m_fonts.empty).horizontalAdvance(emptyText())),
                   emptyText(), m_fonts.empty);
        return;
    }
    const QRectF dirty(event->rect());
    const double scroll = verticalScrollBar()->value();
    const QColor separator = namedColor(NamedColor::separator, this);
    // Starts at the row under the upper edge of the area to repaint: with the list scrolled to 450
    // and an area from 100 down, that is the row at 550.
    for (int i = std::max(0, rowAtContentY(scroll + dirty.top()));
         i < m_rows.size() && m_rows[i].top - scroll < dirty.bottom(); ++i) {
        const QRectF rect = rowRect(i);
        switch (m_rows[i].kind) {
            case RowKind::header:
                paintHeader(painter, QRectF(rect.left(), rect.top(), rect.width(), headerHeight()),
                            m_rows[i].section);
                break;
            case RowKind::reminder:
                // Only the divider; the rest of the row is the reminder's own widget.
                painter.fillRect(
                    mirror.rect(QRectF(kReminderDividerIndent, rect.bottom() - kDivider,
                                       std::max(0.0, rect.width() - kReminderDividerIndent), kDivider)),
                    separator);
                break;
            case RowKind::event:
                paintEventRow(painter, rect, i);
                painter.fillRect(
                    mirror.rect(QRectF(kEventDividerIndent, rect.bottom() - kDivider,
                                       std::max(0.0, rect.width() - kEventDividerIndent), kDivider)),
                    separator);
                break;
        }
    }
}

// Used for headings in the list and for the pinned one. The ground is slightly see-through, so
// rows passing behind the pinned heading still show faintly.
void AgendaView::paintHeader(QPainter& painter, const QRectF& rect, int section) const {
    if (section < 0 || section >= m_sections.size()) {
        return;
    }
    painter.fillRect(rect, withAlpha(namedColor(NamedColor::windowBackground, this), kBarOpacity));
    const bool today = AppCalendar::current().isSameDay(m_sections[section].day, Clock::shared().now());
    painter.setPen(today ? palette().color(QPalette::Highlight) : namedColor(NamedColor::label, this));
    const QFontMetricsF metrics(m_fonts.header);
    // Cut to the width between the two paddings: 368 in a view of 400.
    const QString text = metrics.elidedText(headingOf(section), Qt::ElideRight,
                                            std::max(0.0, rect.width() - 2 * kHeaderPaddingX));
    const LayoutMirror mirror{rect.left(), rect.width(), isRightToLeft()};
    drawTextAt(
        painter,
        mirror.topLeft(QPointF(rect.left() + kHeaderPaddingX, rect.center().y() - metrics.height() / 2),
                       metrics.horizontalAdvance(text)),
        text, m_fonts.header);
}

// Needs the lines that measure() stored and paints nothing for a row without them. All positions
// are worked out from left to right, and the mirror turns each piece over just before it is drawn.
void AgendaView::paintEventRow(QPainter& painter, const QRectF& rect, int row) const {
    const auto found = m_eventLines.constFind(row);
    const CalendarEvent* event = eventOf(m_rows[row]);
    if (found == m_eventLines.cend() || !event) {
        return;
    }
    const EventLines& lines = *found;
    const double s = m_style.fontScale;
    const double top = rect.top() + kRowPaddingY;
    const double bottom = rect.bottom() - kDivider - kRowPaddingY;
    const QColor label = namedColor(NamedColor::label, this);
    const QColor muted = mutedTextColor(this);
    const QColor secondary = namedColor(NamedColor::secondaryLabel, this);
    const LayoutMirror mirror{rect.left(), rect.width(), isRightToLeft()};
    // The text's width goes along because a mirrored piece starts where its right end was.
    const auto drawText = [&painter, &mirror](const QString& text, const QFont& font, double left, double y) {
        drawTextAt(painter, mirror.topLeft(QPointF(left, y), QFontMetricsF(font).horizontalAdvance(text)),
                   text, font);
    };

    // Times, trailing-aligned in their column.
    const double timeRight = kRowPaddingX + kTimeColumn * s;
    const auto drawRight = [&drawText](const QString& text, const QFont& font, double right, double y) {
        drawText(text, font, right - QFontMetricsF(font).horizontalAdvance(text), y);
    };
    if (event->isAllDay) {
        painter.setPen(muted);
        drawRight(L(QStringLiteral("終日"), QStringLiteral("All day")), m_fonts.allDay, timeRight, top);
    } else {
        painter.setPen(label);
        drawRight(lines.start, m_fonts.start, timeRight, top);
        painter.setPen(muted);
        drawRight(lines.end, m_fonts.end, timeRight, top + m_fonts.startLine + kTimeSpacing);
    }

    const double barLeft = timeRight + kColumnSpacing;
    // Saved and restored so that antialiasing applies to the rounded bar alone, not to the lines
    // filled later.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fillRoundedRect(painter, mirror.rect(QRectF(barLeft, top, kBarWidth, std::max(1.0, bottom - top))), 2,
                    eventBaseColor(*event));
    painter.restore();

    double x = barLeft + kBarWidth + kColumnSpacing;
    const double titleCenter = top + lines.titleLineHeight / 2;
    // Gives back where the title starts, so that it follows whichever marks were drawn.
    x = paintTitleMarks(painter, x, titleCenter, *event, lines.marks, kMeetingBadge * s, kStatusBadge * s,
                        kTitleSpacing, this, mirror);
    const QFontMetricsF titleMetrics(m_fonts.title);
    double y = titleCenter - lines.title.size() * titleMetrics.height() / 2;
    for (const QString& line : lines.title) {
        painter.setPen(label);
        drawText(line, m_fonts.title, x, y);
        if (lines.marks.declined) {
            // The strike-out position is measured upwards from the baseline, which lies one ascent
            // below the line's top. The stroke is a filled rectangle so that it can have a colour
            // other than the text's.
            const double middle = y + titleMetrics.ascent() - titleMetrics.strikeOutPos();
            painter.fillRect(mirror.rect(QRectF(x, middle - titleMetrics.lineWidth() / 2,
                                                titleMetrics.horizontalAdvance(line),
                                                std::max(1.0, titleMetrics.lineWidth()))),
                             secondary);
        }
        y += titleMetrics.height();
    }

    const double detailsLeft = barLeft + kBarWidth + kColumnSpacing;
    const double detailHeight = m_fonts.detailLine;
    // Starts again from the full title height, as the title may be lower than the badges and
    // centred between them.
    y = top + lines.titleLineHeight;
    painter.setPen(muted);
    if (!lines.location.isEmpty()) {
        y += kDetailSpacing;
        const double side = kLocationSymbol * s;
        drawSymbol(painter, QStringLiteral("mappin.and.ellipse"),
                   mirror.rect(QRectF(detailsLeft, y + (detailHeight - side) / 2, side, side)), muted);
        // Further lines stay indented beside the symbol: at scale 1 they all start at 108 + 12 + 4
        // = 124.
        for (const QString& line : lines.location) {
            drawText(line, m_fonts.detail, detailsLeft + side + 4, y);
            y += detailHeight;
        }
    }
    if (!lines.description.isEmpty()) {
        y += kDetailSpacing;
        for (const QString& line : lines.description) {
            drawText(line, m_fonts.detail, detailsLeft, y);
            y += detailHeight;
        }
    }
}

void AgendaView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // Row heights and tops are the same in both directions, so painting again is enough and
    // nothing has to be laid out.
    if (event->type() == QEvent::LayoutDirectionChange) {
        viewport()->update();
        m_pinnedHeader->update();
    }
}

bool AgendaView::viewportEvent(QEvent* event) {
    // No more moves arrive once the pointer has left, so hoverAt() could not hide the preview.
    if (event->type() == QEvent::Leave) {
        m_hoverPreview.hide();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void AgendaView::mousePressEvent(QMouseEvent* event) {
    m_hoverPreview.hide();
    event->accept();  // a single click does nothing
}

void AgendaView::mouseDoubleClickEvent(QMouseEvent* event) {
    m_hoverPreview.hide();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const std::optional<int> row = rowAt(event->position());
    const CalendarEvent* target = row ? eventOf(m_rows[*row]) : nullptr;
    if (target && m_onOpenEvent) {
        // Both are copied because the handler may change the state: a reload would replace
        // m_events, which `target` points into, and the handler could even lead to the view being
        // deleted.
        const CalendarEvent opened = *target;
        const auto open = m_onOpenEvent;
        open(opened);
    }
}

void AgendaView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() == Qt::NoButton) {
        hoverAt(event->position());
    }
}

// Also called for headings, reminders and empty space, where it hides whatever preview was
// showing.
void AgendaView::hoverAt(const QPointF& point) {
    const std::optional<int> row = rowAt(point);
    const CalendarEvent* target = row ? eventOf(m_rows[*row]) : nullptr;
    if (!target) {
        m_hoverPreview.hide();
        return;
    }
    const AppState* state = &m_state;
    // The function holds its own copy of the event, so it does not depend on m_events still being
    // the same when it runs. It holds the state by pointer and not the view; the font scale is
    // read when it runs.
    m_hoverPreview.show(
        *target, [state, shown = *target] { return makeHoverInfo(shown, *state, state->fontScale.value()); });
}

void AgendaView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    m_hoverPreview.hide();
    const std::optional<int> row = rowAt(event->pos());
    const CalendarEvent* target = row ? eventOf(m_rows[*row]) : nullptr;
    if (!target) {
        return;
    }
    QMenu* menu = eventMenu(*target, m_state, m_onOpenEvent, EventMenuStyle::contextMenu, this);
    // The view is the menu's parent, so without this each closed menu would stay until the view is
    // deleted.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once, unlike exec(), so `target` is not used while the menu is open.
    menu->popup(event->globalPos());
}

void AgendaView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // Spontaneous events come from the window system, for example when the window is minimised or
    // restored; only showing and hiding by the program itself is passed on.
    if (!event->spontaneous()) {
        m_reloads.shown();
    }
}

void AgendaView::hideEvent(QHideEvent* event) {
    QAbstractScrollArea::hideEvent(event);
    if (!event->spontaneous()) {
        m_reloads.hidden();
        // The preview is not part of this view, so it would not go away with it.
        m_hoverPreview.hide();
    }
}
