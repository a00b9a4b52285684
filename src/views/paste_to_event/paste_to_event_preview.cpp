/*
 * Lays out the result column once and then only refills it. The constructor builds two stacked
 * pages, the prompt and a scrolling column of captioned rows; showParsed picks the page and passes
 * each row its text, muted state and visibility through setValue. Rows are addressed by their
 * position in m_rows, so the building order and the indices in showParsed have to agree. Captions
 * go through LanguageTexts, while the values are chosen in showParsed and stay as they are until
 * it is called again.
 */
#include "views/paste_to_event/paste_to_event_preview.h"

#include "foundation/date_formatting.h"
#include "foundation/text_chooser.h"
#include "models/recurrence_rule.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/plain_widgets.h"
#include "views/style/reading_direction.h"
#include "views/style/symbol_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

// The rows box and the note start without a parent: the scroll area takes the box over in
// setWidget, and the note is put into the box further down.
PasteToEventPreview::PasteToEventPreview(QWidget* parent)
    : QWidget(parent), m_pages(new QStackedWidget(this)), m_rowsBox(new QWidget()), m_note(new QLabel()) {
    setObjectName(QStringLiteral("pastePreview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* heading =
        LanguageTexts::label(QStringLiteral("読み取り結果"), QStringLiteral("What was found"), this);
    heading->setFont(AppFont::font(13, QFont::DemiBold));
    heading->setContentsMargins(18, 12, 18, 12);
    layout->addWidget(heading);
    layout->addWidget(separatorLine(this, Qt::Horizontal, 0.3));

    // The prompt while there is no text.
    auto* prompt = new QWidget(m_pages);
    auto* promptLayout = new QVBoxLayout(prompt);
    promptLayout->addStretch(1);
    auto* sparkles = new QLabel(prompt);
    showFollowingSymbol(sparkles, QStringLiteral("sparkles"), 28, TextTone::muted);
    promptLayout->addWidget(sparkles, 0, Qt::AlignHCenter);
    promptLayout->addSpacing(8);
    auto* promptText = LanguageTexts::label(QStringLiteral("左にテキストを貼り付けてください"),
                                            QStringLiteral("Paste some text on the left"), prompt);
    promptText->setFont(AppFont::font(13));
    followTextColor(promptText, TextTone::muted);
    promptLayout->addWidget(promptText, 0, Qt::AlignHCenter);
    promptLayout->addStretch(1);
    // Added first, so the prompt is page 0 and the rows are page 1, the numbers that showParsed
    // and showsPrompt use.
    m_pages->addWidget(prompt);

    // The rows.
    auto* scroll = new QScrollArea(m_pages);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // A bar that is always present keeps the width for wrapped values the same whether or not the
    // rows overflow.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rowsLayout = new QVBoxLayout(m_rowsBox);
    rowsLayout->setContentsMargins(18, 14, 18, 14);
    rowsLayout->setSpacing(14);
    // A braced list is evaluated from left to right, so the boxes enter the layout in the same
    // order as their entries in m_rows. A new row in the middle shifts the indices in showParsed.
    m_rows = {
        addRow(QStringLiteral("タイトル"), QStringLiteral("Title"), QStringLiteral("textformat")),
        addRow(QStringLiteral("日時"), QStringLiteral("Date and time"), QStringLiteral("clock")),
        addRow(QStringLiteral("場所"), QStringLiteral("Location"), QStringLiteral("mappin.and.ellipse")),
        addRow(QStringLiteral("出席者"), QStringLiteral("Guests"), QStringLiteral("person.2")),
        addRow(QStringLiteral("会議"), QStringLiteral("Meeting"), QStringLiteral("video")),
        addRow(QStringLiteral("繰り返し"), QStringLiteral("Repeat"), QStringLiteral("repeat")),
        addRow(QStringLiteral("通知"), QStringLiteral("Alert"), QStringLiteral("bell")),
    };
    m_note->setParent(m_rowsBox);
    m_note->setObjectName(QStringLiteral("missingDateNote"));
    LanguageTexts::text(
        m_note, QStringLiteral("日時を読み取れませんでした。作成後にエディタで調整できます。"),
        QStringLiteral(
            "No date or time was found. You can adjust it in the editor after you create the event."));
    m_note->setFont(AppFont::font(11));
    m_note->setWordWrap(true);
    followTextColor(m_note, NamedColor::systemOrange);
    rowsLayout->addWidget(m_note);
    rowsLayout->addStretch(1);
    scroll->setWidget(m_rowsBox);
    m_pages->addWidget(scroll);
    layout->addWidget(m_pages, 1);
    // Starts on the prompt; without text the call returns before it touches a row.
    showParsed(ParsedEvent(), false);
}

// Appends a captioned box to the layout of m_rowsBox, which must already be set. The returned
// pointers own nothing; the widgets belong to their Qt parents.
PasteToEventPreview::Row PasteToEventPreview::addRow(const QString& ja, const QString& en,
                                                     const QString& symbol) {
    auto* box = new QWidget(m_rowsBox);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(4);
    auto* captionRow = new QHBoxLayout();
    captionRow->setSpacing(4);
    auto* icon = new QLabel(box);
    showFollowingSymbol(icon, symbol, 12, TextTone::muted);
    captionRow->addWidget(icon);
    QLabel* captionLabel = LanguageTexts::label(ja, en, box);
    captionLabel->setFont(AppFont::font(11, QFont::DemiBold));
    followTextColor(captionLabel, TextTone::muted);
    captionRow->addWidget(captionLabel);
    captionRow->addStretch(1);
    boxLayout->addLayout(captionRow);
    auto* value = new QLabel(box);
    // Pasted text that looks like markup is shown as typed instead of being rendered.
    value->setTextFormat(Qt::PlainText);
    value->setFont(AppFont::font(14));
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    keepReadingDirection(value);
    boxLayout->addWidget(value);
    static_cast<QVBoxLayout*>(m_rowsBox->layout())->addWidget(box);
    return {box, value};
}

// A hidden row returns early and keeps its previous text and colour, so the value label means
// something only while its box is shown.
void PasteToEventPreview::setValue(const Row& row, const QString& value, bool missing, bool shown) {
    row.box->setVisible(shown);
    if (!shown) {
        return;
    }
    row.value->setText(value);
    if (missing) {
        followTextColor(row.value, TextTone::faint);
    } else {
        followTextColor(row.value, NamedColor::label);
    }
}

bool PasteToEventPreview::showsPrompt() const {
    return m_pages->currentIndex() == 0;
}

void PasteToEventPreview::showParsed(const ParsedEvent& event, bool hasText) {
    m_pages->setCurrentIndex(hasText ? 1 : 0);
    if (!hasText) {
        return;
    }
    // An all-day flag or a repeat does not count here, only a detected date or time. The date row
    // stays visible either way and shows the event's start, faint when neither was detected.
    const bool noDate = !event.detectedDate && !event.detectedTime;
    setValue(
        m_rows[0],
        event.title.isEmpty() ? L(QStringLiteral("（未検出）"), QStringLiteral("(not found)")) : event.title,
        event.title.isEmpty(), true);
    setValue(m_rows[1], dateText(event), noDate, true);
    setValue(m_rows[2], event.location.value_or(QString()), false, event.location.has_value());
    setValue(m_rows[3], event.attendees.join(QLatin1Char('\n')), false, !event.attendees.isEmpty());
    setValue(m_rows[4], L(QStringLiteral("Zoom ミーティングを検出"), QStringLiteral("Zoom meeting found")),
             false, event.isZoom);
    setValue(m_rows[5], labelForStart(event.recurrence, event.start), false,
             event.recurrence != RecurrenceRule::none);
    QStringList alerts;
    // No list and an empty list both leave alerts empty and hide the row; 10 and 30 give "10 min
    // before, 30 min before".
    for (const qint64 minutes : event.alertMinutes.value_or(QList<qint64>())) {
        alerts.append(Lf(QStringLiteral("%d分前"), QStringLiteral("%d min before"), minutes));
    }
    setValue(m_rows[6], alerts.join(QStringLiteral(", ")), false, !alerts.isEmpty());
    m_note->setVisible(noDate);
}

// An event from 11:00 PM on Friday, Apr 10 to 1:00 AM reads "Fri, Apr 10 11:00 PM–1:00 AM": the
// day comes from the start alone.
QString PasteToEventPreview::dateText(const ParsedEvent& event) {
    const QString day = cachedDateFormatter(QStringLiteral("MMMdE")).format(event.start);
    if (event.isAllDay) {
        return Lf(QStringLiteral("%@（終日）"), QStringLiteral("%@ (all day)"), day);
    }
    const DateFormatter& clock = cachedDateFormatter(QStringLiteral("jmm"));
    return day + u' ' + clock.format(event.start) + L(QStringLiteral("〜"), QStringLiteral("–")) +
           clock.format(event.end);
}
