// The event editor's overlap banner: how many loaded events the event overlaps, the first three of
// them, and buttons that move the event to an open slot.
#include "foundation/color_text.h"
#include "foundation/date_texts.h"
#include "foundation/text_chooser.h"
#include "logic/event_block_style.h"
#include "logic/overlap_finder.h"
#include "state/event_editor_model.h"
#include "views/editor/event_edit_view.h"
#include "views/flow_layout.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/symbol_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The banner has a lasting frame and short-lived contents. This method makes the frame, a form row
// with a warning symbol and an empty holder, and connects two signals to showConflicts(). That
// method throws the old details away and builds new ones from the model's current result, so no
// line or button is ever updated in place. A slot button closes the circle: it moves the event
// through the model, and a changed result comes back as conflictChanged.
QWidget* EventEditView::conflictBannerRow() {
    m_conflictHolder = new QWidget(this);
    auto* layout = new QVBoxLayout(m_conflictHolder);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* row = formRow(QString(), m_conflictHolder, Qt::AlignTop, 10);
    // The warning keeps its own orange, not the calendar's colour.
    auto* symbol = row->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    // The label is the one formRow() makes as a direct child of the row, and it is used without a
    // null check. A change to formRow() that nests the symbol deeper or leaves it out would break
    // this.
    symbol->setObjectName(QStringLiteral("conflictSymbol"));
    showFollowingSymbol(symbol, QStringLiteral("exclamationmark.triangle.fill"), 15,
                        NamedColor::systemOrange);
    connect(m_model, &EventEditorModel::conflictChanged, this, &EventEditView::showConflicts);
    // The slot buttons are painted in the calendar's tint, so another calendar needs a rebuild
    // even when the overlaps stay the same.
    connect(m_model, &EventEditorModel::calendarChanged, this, &EventEditView::showConflicts);
    return row;
}

void EventEditView::showConflicts() {
    // Deleting the one parent widget takes the title, lines and buttons with it. The pointer is
    // cleared at once because the method may return early below, and the next call would otherwise
    // delete the same widget again.
    delete m_conflictDetails;
    m_conflictDetails = nullptr;
    const EditorConflictResult& result = m_model->conflict.value();
    // Without overlaps the old details are already gone and the holder stays empty.
    if (result.conflicts.isEmpty()) {
        return;
    }
    m_conflictDetails = new QWidget(m_conflictHolder);
    m_conflictDetails->setObjectName(QStringLiteral("conflictDetails"));
    auto* stack = new QVBoxLayout(m_conflictDetails);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    const QColor tint = calendarTint();

    // The count covers all overlaps, not just the listed ones: with five, the title speaks of five
    // and three lines follow.
    const qint64 count = result.conflicts.size();
    auto* title = new QLabel(overlapCountText(count), m_conflictDetails);
    title->setObjectName(QStringLiteral("conflictTitle"));
    title->setFont(AppFont::font(13, QFont::DemiBold));
    followTextColor(title, NamedColor::systemOrange);
    stack->addWidget(title);

    // mid(0, 3) gives the whole list when it has fewer than three entries, so no length check is
    // needed.
    for (const CalendarEvent& event : result.conflicts.mid(0, 3)) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        auto* dot = new QLabel(m_conflictDetails);
        // The dot has the overlapping event's own colour, while the buttons below use the tint of
        // the edited event's calendar.
        dot->setPixmap(dotPixmap(eventBaseColor(event), 8, devicePixelRatioF()));
        line->addWidget(dot);
        // A long title is cut short rather than widening the sheet.
        auto* summary =
            new QLabel(QFontMetrics(AppFont::font(13)).elidedText(event.summary, Qt::ElideRight, 300),
                       m_conflictDetails);
        summary->setObjectName(QStringLiteral("conflictSummary"));
        summary->setTextFormat(Qt::PlainText);
        // This must stay the font the text was measured with above, or the 300-pixel limit no
        // longer fits what is drawn.
        summary->setFont(AppFont::font(13));
        line->addWidget(summary);
        auto* times = new QLabel(timeRangeText(event.start, event.end), m_conflictDetails);
        times->setObjectName(QStringLiteral("conflictTimes"));
        times->setFont(AppFont::font(12));
        followTextColor(times, TextTone::muted);
        line->addWidget(times);
        line->addStretch();
        stack->addLayout(line);
    }

    if (!result.slots.isEmpty()) {
        // The buttons wrap under the caption when the sheet is too narrow for them (long English times).
        auto* slotsRow = new QWidget(m_conflictDetails);
        auto* line = new FlowLayout(6, slotsRow);
        auto* caption =
            new QLabel(L(QStringLiteral("空き枠へ移動:"), QStringLiteral("Move to an open slot:")), slotsRow);
        caption->setFont(AppFont::font(12));
        followTextColor(caption, TextTone::muted);
        line->addWidget(caption);
        // Each button holds its own copy of the slot. The reference into the model's result could
        // have changed by the time the queued move runs.
        for (const TimeInterval& slot : result.slots) {
            auto* button = new QPushButton(m_model->openSlotLabel(slot), slotsRow);
            button->setObjectName(QStringLiteral("openSlot"));
            button->setCursor(Qt::PointingHandCursor);
            button->setFont(AppFont::font(12, QFont::Medium));
            // Text and background share one tint, with the background at 12 percent opacity so
            // that the text stands out.
            button->setStyleSheet(
                QStringLiteral("QPushButton { color: %1; background-color: %2; border: none;"
                               " border-radius: 10px; padding: 3px 8px; }")
                    .arg(styleSheetColor(tint), styleSheetColor(withAlpha(tint, 0.12))));
            // The button goes with the banner it moves: the move runs once the click is over.
            connect(
                button, &QPushButton::clicked, m_model, [this, slot] { m_model->moveToSlot(slot); },
                Qt::QueuedConnection);
            line->addWidget(button);
        }
        stack->addWidget(slotsRow);
    }
    // A child made under a parent that is already on screen stays hidden until something shows it;
    // adding it to the layout takes care of that.
    m_conflictHolder->layout()->addWidget(m_conflictDetails);
}
