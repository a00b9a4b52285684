/*
 * Lists the state's events as flat rows under day headings. The constructor fills the list once
 * and then ties it to the state's change signal, and each reload throws the old rows away and
 * builds them all again, so a selection does not outlast a change.
 */
#include "views/event_list_view.h"

#include "foundation/date_formatting.h"
#include "foundation/date_texts.h"
#include "state/app_state.h"

#include <QHeaderView>

namespace {

// A missing colour and one that cannot be parsed both end in the default.
QColor eventColor(const CalendarEvent& event) {
    const QColor color(event.colorHex.value_or(kDefaultEventColorHex));
    return color.isValid() ? color : QColor(kDefaultEventColorHex);
}

}  // namespace

EventListView::EventListView(AppState& state, QWidget* parent) : QTreeWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("eventList"));
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setStretchLastSection(true);
    connect(&m_state, &AppState::eventsChanged, this, &EventListView::reload);
    reload();
}

void EventListView::reload() {
    clear();
    const AppCalendar calendar = AppCalendar::current();
    QTreeWidgetItem* day = nullptr;
    QDate dayDate;
    for (const CalendarEvent& event : m_state.events.value()) {
        const QDate date = calendar.dateOf(event.start);
        // A heading is added whenever the start date differs from the previous event's, so events
        // must come ordered by start or a day would get several headings. An event over several
        // days appears under its first.
        if (!day || date != dayDate) {
            day = new QTreeWidgetItem(this);
            day->setText(0, dayHeadingText(event.start));
            day->setFirstColumnSpanned(true);
            QFont bold = font();
            bold.setBold(true);
            day->setFont(0, bold);
            // Enabled but not selectable, so a heading cannot become the selected row.
            day->setFlags(Qt::ItemIsEnabled);
            dayDate = date;
        }
        auto* row = new QTreeWidgetItem(this);
        row->setText(0, eventTimeRangeText(event.start, event.end, event.isAllDay));
        row->setText(1, event.summary);
        row->setData(0, Qt::DecorationRole, eventColor(event));
        row->setToolTip(1, event.summary);
    }
}
