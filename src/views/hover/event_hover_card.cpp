/*
 * Builds the hover card out of child widgets once, in the constructor, while paintEvent() draws
 * only what lies behind them: the rounded background, the colour bar and the outline. The helper
 * functions each return a parentless row or label that a layout then adopts, and take the card as
 * context for looking up theme colours. Sizes pass through the font scale of the record. The width
 * is fixed before any row is made and the height is worked out from it after the last one, so
 * whoever creates the card can read its final size right away.
 */
#include "views/hover/event_hover_card.h"

#include "foundation/date_texts.h"
#include "foundation/text_chooser.h"
#include "logic/event_block_style.h"
#include "logic/overlap_finder.h"
#include "models/meeting_link.h"
#include "views/event_badges.h"
#include "views/hover/line_limited_label.h"
#include "views/style/app_font.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/symbol_icons.h"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The preview window cuts its mask with a radius of the same value, so the two have to change
// together.
constexpr double kCardCornerRadius = 12;
constexpr double kColorBarWidth = 4;
// Guests past this number are only counted, in a "+N" label at the end of the row.
constexpr int kShownGuests = 4;
// Shared by the tentative reply mark and the overlap warning, so both keep the same tone.
const QColor kOrange = colorFromHex(QStringLiteral("#FF9500")).toQColor();

// Carries the card's scale to the row helpers, so that they can name sizes unscaled: at(12) with a
// scale of 1.5 asks for an 18 pixel font.
struct Fonts {
    double scale;
    [[nodiscard]] QFont at(double size, QFont::Weight weight = QFont::Normal) const {
        return AppFont::pixelFont(size * scale, weight);
    }
};

// Draws the symbol at the label's device pixel ratio, to stay sharp on dense screens. A positive
// frameWidth fixes the label's width and centres the symbol in it, which lets symbols of different
// widths form one column; 0 leaves the width to the layout.
QLabel* symbolLabel(const QString& symbol, double size, const QColor& color, double frameWidth = 0) {
    auto* label = new QLabel;
    const qreal ratio = label->devicePixelRatioF();
    label->setPixmap(symbolPixmap(symbol, qRound(size), color, ratio));
    label->setAlignment(Qt::AlignCenter);
    if (frameWidth > 0) {
        label->setFixedWidth(qRound(frameWidth));
    }
    return label;
}

QLabel* oneLineLabel(const QString& text, const QFont& font, const QColor& color) {
    auto* label = new QLabel(text);
    label->setFont(font);
    // The colour goes in through the palette, so infoRow() can later give the capsule a style
    // sheet that sets only background, radius and padding.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QHBoxLayout* row(int spacing) {
    auto* layout = new QHBoxLayout;
    // Rows are nested in other layouts, where the style's default margins would add up and push
    // the columns out of line.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A symbol, a text of up to two lines and an optional capsule badge at the end.
QWidget* infoRow(const QString& symbol, const QString& text, const std::optional<QString>& badge,
                 const Fonts& fonts, const QWidget* context) {
    auto* widget = new QWidget;
    QHBoxLayout* layout = row(7);
    widget->setLayout(layout);
    // The column is 16 units wide, scaled, as in the guest and extras rows, so the texts of all
    // these rows start at the same place. Top alignment keeps the symbol beside the first line
    // when the text wraps to two.
    layout->addWidget(symbolLabel(symbol, 11 * fonts.scale, faintTextColor(context), 16 * fonts.scale), 0,
                      Qt::AlignTop);
    // The stretch of 1 gives the text all the width that the symbol and the badge leave over.
    layout->addWidget(new LineLimitedLabel(text, fonts.at(12), mutedTextColor(context), 2), 1);
    if (badge) {
        layout->addSpacing(6);
        QLabel* capsule = oneLineLabel(*badge, fonts.at(11, QFont::DemiBold), mutedTextColor(context));
        capsule->setObjectName(QStringLiteral("statusBadge"));
        // The 4 is the style sheet's vertical padding, 2 above and 2 below. Half the height as
        // radius makes the ends round: a font height of 15 gives 19, and the integer division
        // gives a radius of 9.
        const int height = qRound(QFontMetricsF(capsule->font()).height() + 4);
        capsule->setStyleSheet(
            QStringLiteral("QLabel { background: %1; border-radius: %2px; padding: 2px 7px; }")
                .arg(styleSheetColor(withAlpha(namedColor(NamedColor::label, context), 0.08)))
                .arg(height / 2));
        // Holds the capsule at its size hint, so that it neither stretches nor gives up width to a
        // long text beside it.
        capsule->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout->addWidget(capsule, 0, Qt::AlignTop);
    }
    return widget;
}

// The switch has no default case, so a compiler can warn when a response is added without a
// symbol. The empty string after it is reached only by a value outside the enumeration.
QString replySymbol(AttendeeResponse response) {
    switch (response) {
        case AttendeeResponse::needsAction:
            return QStringLiteral("questionmark.circle");
        case AttendeeResponse::accepted:
            return QStringLiteral("checkmark.circle.fill");
        case AttendeeResponse::declined:
            return QStringLiteral("xmark.circle.fill");
        case AttendeeResponse::tentative:
            return QStringLiteral("questionmark.circle.fill");
    }
    return {};
}

// Colours the symbol chosen by replySymbol(); the two switches have to cover the same responses.
// An unanswered invitation stays in the muted text colour, as does a value outside the
// enumeration.
QColor hoverReplyColor(AttendeeResponse response, const QWidget* context) {
    switch (response) {
        case AttendeeResponse::needsAction:
            return mutedTextColor(context);
        case AttendeeResponse::accepted:
            return colorFromHex(QStringLiteral("#34C759")).toQColor();
        case AttendeeResponse::declined:
            return colorFromHex(QStringLiteral("#FF3B30")).toQColor();
        case AttendeeResponse::tentative:
            return kOrange;
    }
    return mutedTextColor(context);
}

QWidget* guestsRow(const QList<Attendee>& attendees, const Fonts& fonts, const QWidget* context) {
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("guests"));
    QHBoxLayout* layout = row(6);
    widget->setLayout(layout);
    layout->addWidget(
        symbolLabel(QStringLiteral("person.2"), 11 * fonts.scale, faintTextColor(context), 16 * fonts.scale));
    QHBoxLayout* chips = row(8);
    // Six attendees give four chips and "+2", while exactly four give four chips and no count. The
    // explicit qsizetype is needed because std::min does not accept an int constant beside the
    // list's size type.
    for (qsizetype i = 0; i < std::min<qsizetype>(kShownGuests, attendees.size()); ++i) {
        const Attendee& attendee = attendees[i];
        QHBoxLayout* chip = row(3);
        chip->addWidget(symbolLabel(replySymbol(attendee.responseStatus), 9 * fonts.scale,
                                    hoverReplyColor(attendee.responseStatus, context)));
        QLabel* name = oneLineLabel(attendee.displayLabel(), fonts.at(12), mutedTextColor(context));
        name->setObjectName(QStringLiteral("guestName"));
        chip->addWidget(name);
        chips->addLayout(chip);
    }
    layout->addLayout(chips);
    if (attendees.size() > kShownGuests) {
        QLabel* more = oneLineLabel(QStringLiteral("+") + QString::number(attendees.size() - kShownGuests),
                                    fonts.at(12), faintTextColor(context));
        more->setObjectName(QStringLiteral("moreGuests"));
        layout->addWidget(more);
    }
    // Takes up the spare width, so the chips stay together at the leading edge instead of
    // spreading over the row.
    layout->addStretch();
    return widget;
}

QWidget* extrasRow(const QList<HoverExtraItem>& items, const Fonts& fonts, const QWidget* context) {
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("extras"));
    QHBoxLayout* layout = row(12);
    widget->setLayout(layout);
    bool first = true;
    for (const HoverExtraItem& item : items) {
        QHBoxLayout* chip = row(4);
        // Only the first symbol gets the fixed column, to line up with the symbols of the rows
        // above. Later ones keep their natural width and sit close to their own text.
        chip->addWidget(symbolLabel(item.symbol, 11 * fonts.scale, faintTextColor(context),
                                    first ? 16 * fonts.scale : 0));
        QLabel* text = oneLineLabel(item.text, fonts.at(12), mutedTextColor(context));
        text->setObjectName(QStringLiteral("extraText"));
        chip->addWidget(text);
        layout->addLayout(chip);
        first = false;
    }
    layout->addStretch();
    return widget;
}

QWidget* overlapWarning(int count, const Fonts& fonts, const QWidget* context) {
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("overlapWarning"));
    // The selector names this one frame, so the child labels do not get a tinted box of their own.
    // It works only while the object name set above stays the same.
    frame->setStyleSheet(QStringLiteral("QFrame#overlapWarning { background: %1; border-radius: 7px; }")
                             .arg(styleSheetColor(withAlpha(kOrange, 0.14))));
    QHBoxLayout* layout = row(6);
    layout->setContentsMargins(8, 5, 8, 5);
    frame->setLayout(layout);
    layout->addWidget(
        symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 11 * fonts.scale, kOrange));
    QLabel* text = oneLineLabel(overlapCountText(count), fonts.at(12, QFont::Medium),
                                namedColor(NamedColor::label, context));
    text->setObjectName(QStringLiteral("overlapText"));
    layout->addWidget(text);
    layout->addStretch();
    return frame;
}

}  // namespace

// Keeps a copy of the record for paintEvent() and info(). The time `now` is read only here, so the
// status text does not move on while a card stays up; a fresh one needs a new card.
EventHoverCard::EventHoverCard(const EventHoverInfo& info, const QDateTime& now, QWidget* parent)
    : QWidget(parent), m_info(info) {
    // Leaves the corners outside the rounded shape see-through, where an opaque widget would fill
    // them.
    setAttribute(Qt::WA_TranslucentBackground);
    const Fonts fonts{info.fontScale};
    const CalendarEvent& event = info.event;
    // Has to come before the height at the end, which is computed for this width.
    setFixedWidth(qRound(EventHoverTexts::cardWidth(info.fontScale)));

    auto* stack = new QVBoxLayout(this);
    // The 14 on the left also keeps the content clear of the colour bar, which covers the first 4
    // pixels.
    stack->setContentsMargins(14, 12, 14, 12);
    stack->setSpacing(9);

    // The title row.
    QHBoxLayout* title = row(6);
    // Detected once and used twice: for the badge before the title and for the row with the
    // provider's name.
    const std::optional<MeetingLink> meeting =
        MeetingLink::detect(event.description, event.location, event.conferenceUrl);
    if (meeting) {
        title->addWidget(new MeetingBadge(meeting->provider, 14 * info.fontScale), 0, Qt::AlignTop);
    }
    if (event.responseStatusMark()) {
        title->addWidget(new EventStatusBadge(event, 12 * info.fontScale), 0, Qt::AlignTop);
    }
    auto* titleText = new LineLimitedLabel(EventHoverTexts::title(event), fonts.at(15, QFont::DemiBold),
                                           namedColor(NamedColor::label, this), 2);
    titleText->setObjectName(QStringLiteral("title"));
    const std::optional<Attendee> self = event.selfAttendee();
    // Only the user's own declined reply strikes the title through; refusals of other guests show
    // in their chips alone.
    if (self && self->responseStatus == AttendeeResponse::declined) {
        titleText->setStrikeThrough(namedColor(NamedColor::secondaryLabel, this));
    }
    title->addWidget(titleText, 1);
    stack->addLayout(title);

    // The detail rows.
    auto* details = new QVBoxLayout;
    details->setSpacing(6);
    // With a status, the row shows the plain time range and puts the status in the capsule.
    // Without one, timeText() supplies the whole text and no capsule is made.
    const std::optional<QString> status = EventHoverTexts::statusText(event, now);
    QWidget* time = infoRow(QStringLiteral("clock"),
                            status ? eventTimeRangeText(event.start, event.end, event.isAllDay)
                                   : EventHoverTexts::timeText(event),
                            status, fonts, this);
    time->setObjectName(QStringLiteral("time"));
    details->addWidget(time);
    // A missing location and one of nothing but white space both end up empty here and get no row.
    const QString place = event.location.value_or(QString()).trimmed();
    if (!place.isEmpty()) {
        QWidget* placeRow = infoRow(QStringLiteral("mappin.and.ellipse"), place, std::nullopt, fonts, this);
        placeRow->setObjectName(QStringLiteral("place"));
        details->addWidget(placeRow);
    }
    if (meeting) {
        QWidget* meetingRow =
            infoRow(QStringLiteral("video"), providerName(meeting->provider), std::nullopt, fonts, this);
        meetingRow->setObjectName(QStringLiteral("meeting"));
        details->addWidget(meetingRow);
    }
    if (info.calendarName && !info.calendarName->isEmpty()) {
        QWidget* calendarRow =
            infoRow(QStringLiteral("calendar"), *info.calendarName, std::nullopt, fonts, this);
        calendarRow->setObjectName(QStringLiteral("calendar"));
        details->addWidget(calendarRow);
    }
    if (!event.attendees.isEmpty()) {
        details->addWidget(guestsRow(event.attendees, fonts, this));
    }
    const QList<HoverExtraItem> extras = EventHoverTexts::extraItems(info);
    if (!extras.isEmpty()) {
        details->addWidget(extrasRow(extras, fonts, this));
    }
    stack->addLayout(details);

    // A count of 0, which makeHoverInfo() leaves for all-day events, shows no warning.
    if (info.conflictCount > 0) {
        stack->addWidget(overlapWarning(info.conflictCount, fonts, this));
    }

    if (const std::optional<QString> description = EventHoverTexts::descriptionPreview(event)) {
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        divider->setForegroundRole(QPalette::Mid);
        divider->setContentsMargins(0, 1, 0, 0);
        stack->addWidget(divider);
        // At most three lines, with 2 extra pixels between them.
        auto* text = new LineLimitedLabel(*description, fonts.at(12), mutedTextColor(this), 3, 2);
        text->setObjectName(QStringLiteral("description"));
        stack->addWidget(text);
    }
    // The wrapped labels know their height only for a given width, so this needs the fixed width
    // and every row in place. A row added after this line would be squeezed into a height that
    // does not count it.
    setFixedHeight(stack->totalHeightForWidth(width()));
}

void EventHoverCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the path in by half a pixel, so the 1 pixel outline falls on whole pixels inside the
    // widget instead of being half cut off at its edge.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, kCardCornerRadius, kCardCornerRadius);
    painter.fillPath(shape, withAlpha(namedColor(NamedColor::windowBackground, this), 0.97));
    // The clip gives the straight bar the card's rounded corners. It has to be lifted again before
    // the outline, whose outer half lies outside the path and would be clipped away.
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(QRectF(0, 0, kColorBarWidth, height()), eventBaseColor(m_info.event));
    painter.restore();
    painter.setPen(QPen(withAlpha(namedColor(NamedColor::label, this), 0.1), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}
