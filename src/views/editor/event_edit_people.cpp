// The people rows of the event editor: the guests as wrapping chips with an address field, and the
// user's own reply to an invitation.
#include "foundation/color_text.h"
#include "foundation/text_chooser.h"
#include "state/event_editor_model.h"
#include "views/editor/event_edit_view.h"
#include "views/flow_layout.h"
#include "views/style/app_font.h"
#include "views/style/following_style_sheet.h"
#include "views/style/following_text_color.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/symbol_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The symbol and colour of a reply; none: the muted text colour.
struct ReplyLook {
    // The name of a symbol that symbolPixmap() draws, not text to be displayed.
    QString symbol;
    std::optional<QString> colorHex;
};

// Maps a reply to its look. The switch has no default, so compilers that check enums can warn when
// a new reply is added. An unanswered invitation leaves the switch and gets the outlined question
// mark without a colour.
ReplyLook replyLook(AttendeeResponse response) {
    switch (response) {
        case AttendeeResponse::accepted:
            return {QStringLiteral("checkmark.circle.fill"), QStringLiteral("#34C759")};
        case AttendeeResponse::declined:
            return {QStringLiteral("xmark.circle.fill"), QStringLiteral("#FF3B30")};
        case AttendeeResponse::tentative:
            return {QStringLiteral("questionmark.circle.fill"), QStringLiteral("#FF9500")};
        case AttendeeResponse::needsAction:
            break;
    }
    return {QStringLiteral("questionmark.circle"), std::nullopt};
}

// A reply with its own colour looks the same in both schemes: accepted gives #34C759 in light and
// dark alike. An unanswered one has none and takes the muted text colour of the given scheme,
// which is why the scheme is needed at all.
QColor replyColor(AttendeeResponse response, ColorScheme scheme) {
    const std::optional<QString> hex = replyLook(response).colorHex;
    return hex ? colorFromHex(*hex).toQColor() : mutedTextColor(scheme);
}

// For callers that have a widget at hand: the scheme is read from it at the time of the call, so
// the colour returned does not follow later changes.
QColor replyColor(AttendeeResponse response, const QWidget* widget) {
    return replyColor(response, colorSchemeOf(widget));
}

// A widget that paints a capsule of one colour behind its children.
class GuestCapsule final : public QWidget {
public:
    // The fill is a function rather than a colour so that it can be worked out again for each
    // paint.
    GuestCapsule(std::function<QColor(const QWidget*)> fill, QWidget* parent)
        : QWidget(parent), m_fill(std::move(fill)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half the height as the radius makes the ends full half circles: a chip 24 pixels high
        // gets a radius of 12. The fill receives this widget and can read its present palette, so
        // a repaint after a change of scheme picks up the new colour.
        fillRoundedRect(painter, QRectF(rect()), height() / 2.0, m_fill(this));
    }

private:
    std::function<QColor(const QWidget*)> m_fill;
};

// Makes a small pill whose background is its text colour at 15 percent opacity. The colour is
// written into the style sheet once; a new colour needs a new badge.
QLabel* badgeLabel(const QString& text, const QColor& color, QWidget* parent) {
    auto* badge = new QLabel(text, parent);
    badge->setObjectName(QStringLiteral("guestBadge"));
    badge->setTextFormat(Qt::PlainText);
    badge->setFont(AppFont::font(10, QFont::DemiBold));
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: %2; border-radius: 7px;"
                                        " padding: 1px 6px; }")
                             .arg(styleSheetColor(color), styleSheetColor(withAlpha(color, 0.15))));
    return badge;
}

}  // namespace

// ---- guests

QWidget* EventEditView::guestsRow() {
    // Builds the fixed parts, the chip area and the line with the address field and add button.
    // The chips, the button's icon and its visibility are left to showGuests(), which runs when
    // the guests or the calendar change.
    auto* holder = new QWidget(this);
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    m_guestChips = new QWidget(holder);
    m_guestChips->setObjectName(QStringLiteral("guestChips"));
    // A layout constructed with a widget installs itself there and is owned by it, so no pointer
    // is kept. showGuests() reaches it later through layout().
    new FlowLayout(6, m_guestChips);
    stack->addWidget(m_guestChips);

    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    auto* at = new QLabel(holder);
    at->setObjectName(QStringLiteral("guestAt"));
    showFollowingSymbol(at, QStringLiteral("at"), 11, TextTone::muted);
    line->addWidget(at);
    m_guestInput = new QLineEdit(holder);
    m_guestInput->setObjectName(QStringLiteral("guestInput"));
    m_guestInput->setFrame(false);
    LanguageTexts::placeholder(m_guestInput, QStringLiteral("出席者のメールを追加"),
                               QStringLiteral("Add a guest’s email"));
    // The field's base colour is made transparent so that the sheet shows through and the
    // frameless field does not stand out as a box.
    QPalette colors = m_guestInput->palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    m_guestInput->setPalette(colors);
    followPlaceholderColor(m_guestInput, TextTone::muted);
    m_guestInput->setFont(AppFont::font(14));
    line->addWidget(m_guestInput, 1);
    m_addGuest = new QToolButton(holder);
    m_addGuest->setObjectName(QStringLiteral("addGuest"));
    m_addGuest->setAutoRaise(true);
    m_addGuest->setIconSize(QSize(15, 15));
    LanguageTexts::bind(m_addGuest, QStringLiteral("toolTip"), [this] {
        m_addGuest->setToolTip(L(QStringLiteral("追加"), QStringLiteral("Add")));
        m_addGuest->setAccessibleName(m_addGuest->toolTip());
    });
    line->addWidget(m_addGuest);
    stack->addLayout(line);

    // Shared by the Return key and the add button, so both behave alike. The focus moves to the
    // field after a guest was really added; a refused address leaves it where it is.
    auto add = [this] {
        if (m_model->addAttendee()) {
            m_guestInput->setFocus();  // the next address can be typed at once
        }
    };
    // textEdited is sent for the user's typing but not for setText(). When showGuests() writes the
    // model's text into the field, it therefore does not come back here as new input.
    connect(m_guestInput, &QLineEdit::textEdited, m_model,
            [this](const QString& text) { m_model->newAttendeeEmail = text; });
    connect(m_guestInput, &QLineEdit::returnPressed, this, add);
    connect(m_addGuest, &QToolButton::clicked, this, add);
    connect(m_model, &EventEditorModel::attendeesChanged, this, &EventEditView::showGuests);
    connect(m_model, &EventEditorModel::calendarChanged, this,
            &EventEditView::showGuests);  // the add button's tint
    return formRow(QStringLiteral("person.2"), holder, Qt::AlignTop, 12);
}

// The chips are looked up by object name instead of being kept in a list, so there are no pointers
// to go stale after a deletion. The name must match the one guestChip() sets, or old chips would
// never be found and removed.
QList<QWidget*> EventEditView::guestChips() const {
    return m_guestChips->findChildren<QWidget*>(QStringLiteral("guestChip"), Qt::FindDirectChildrenOnly);
}

// Builds one chip: reply symbol, name, badge and remove button. The symbol and badge colours are
// fixed when the chip is made, while the capsule behind them asks for its colour at each paint.
// The caller adds the chip to the layout.
QWidget* EventEditView::guestChip(const Attendee& guest) {
    auto* chip =
        new GuestCapsule([](const QWidget* w) { return withAlpha(mutedTextColor(w), 0.12); }, m_guestChips);
    chip->setObjectName(QStringLiteral("guestChip"));
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(5);
    // The scheme is read from the editor, and the same colour serves the symbol and the reply
    // badge.
    const QColor color = replyColor(guest.responseStatus, this);
    auto* status = new QLabel(chip);
    status->setObjectName(QStringLiteral("guestStatus"));
    status->setPixmap(symbolPixmap(replyLook(guest.responseStatus).symbol, 11, color, devicePixelRatioF()));
    row->addWidget(status);
    auto* name = new QLabel(guest.displayLabel(), chip);
    name->setObjectName(QStringLiteral("guestName"));
    // The label comes from the guest's data, so any markup in it is shown as plain characters.
    name->setTextFormat(Qt::PlainText);
    name->setFont(AppFont::font(13));
    row->addWidget(name);
    // The organizer gets the role badge in place of the reply badge; their reply can still be read
    // from the symbol and the tooltip.
    row->addWidget(guest.organizer ? badgeLabel(L(QStringLiteral("主催"), QStringLiteral("Organizer")),
                                                mutedTextColor(this), chip)
                                   : badgeLabel(label(guest.responseStatus), color, chip));
    auto* remove = new QToolButton(chip);
    remove->setObjectName(QStringLiteral("removeGuest"));
    remove->setAutoRaise(true);
    remove->setIconSize(QSize(9, 9));
    remove->setIcon(
        QIcon(symbolPixmap(QStringLiteral("xmark"), 9, mutedTextColor(this), devicePixelRatioF())));
    remove->setAccessibleName(L(QStringLiteral("削除"), QStringLiteral("Remove")));
    // The guest is captured by value, because the reference belongs to the list being shown and
    // that list changes when a guest is removed.
    connect(remove, &QToolButton::clicked, m_model, [this, guest] { m_model->removeAttendee(guest); });
    row->addWidget(remove);
    // Tooltips read rich text when they look like it: the address is escaped.
    chip->setToolTip((guest.email + QStringLiteral("（") + label(guest.responseStatus) + QStringLiteral("）"))
                         .toHtmlEscaped());
    return chip;
}

void EventEditView::showGuests() {
    const QString typed = m_model->newAttendeeEmail.value();
    // The text is set just when it differs. Setting it moves the cursor to the end, so doing it
    // after every key would throw the cursor out of place for someone correcting the middle of an
    // address.
    if (m_guestInput->text() != typed) {
        m_guestInput->setText(typed);
    }
    // The button's visibility and tint are settled before the early return below, since both can
    // change while the guest list stays the same.
    m_addGuest->setVisible(m_model->canAddAttendee());
    m_addGuest->setIcon(
        QIcon(symbolPixmap(QStringLiteral("plus.circle.fill"), 15, calendarTint(), devicePixelRatioF())));
    const QList<Attendee>& guests = m_model->attendees.value();
    // Both sides of the second test say whether there is anything to show. Two guests but no chips
    // yet gives false == true, so the chips are built even though the lists match; two guests with
    // chips, or no guests and no chips, leaves the area alone.
    if (guests == m_shownGuests && !guestChips().isEmpty() == !guests.isEmpty()) {
        return;  // only the field changed
    }
    m_shownGuests = guests;
    // The old chips are deleted at once rather than later, so the next lookup by name finds just
    // the new ones.
    qDeleteAll(guestChips());
    for (const Attendee& guest : guests) {
        m_guestChips->layout()->addWidget(guestChip(guest));
    }
    // A hidden widget takes no room in a box layout, so removing the last guest also closes the
    // 8-pixel gap above the address field.
    m_guestChips->setVisible(!guests.isEmpty());
}

// ---- the own reply

QWidget* EventEditView::replyRow() {
    // A new event has no stored event behind it and so no attendee entry for the user; an event
    // the user is not invited to gives the same empty result.
    const std::optional<Attendee> self = m_model->event() ? m_model->event()->selfAttendee() : std::nullopt;
    // The test for a missing entry comes first because the next one dereferences it. Organizers
    // get no row, as the invitation is their own.
    if (!self || self->organizer || m_model->readOnlyRefusal()) {
        return nullptr;  // a calendar the user cannot write takes no reply either
    }
    const AttendeeResponse current = self->responseStatus;
    auto* holder = new QWidget(this);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* caption = new QLabel(holder);
    LanguageTexts::text(caption, QStringLiteral("参加"), QStringLiteral("Going"));
    caption->setFont(AppFont::font(14));
    followTextColor(caption, TextTone::muted);
    row->addWidget(caption);
    // Three answers are offered. needsAction is not among them, so with an unanswered invitation
    // no button is marked as current.
    for (const AttendeeResponse choice :
         {AttendeeResponse::accepted, AttendeeResponse::tentative, AttendeeResponse::declined}) {
        auto* button = new QPushButton(holder);
        LanguageTexts::text(button, [choice] { return label(choice); });
        button->setObjectName(QStringLiteral("reply_") + toRaw(choice));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        // Taken from the reply at the time the row is built. The font weight, the colours and the
        // property below all rest on this one value.
        const bool isCurrent = choice == current;
        button->setFont(AppFont::font(13, isCurrent ? QFont::DemiBold : QFont::Normal));
        // The function is handed a palette and works out the scheme from it, so the colours can be
        // made again for another palette. It captures plain values and does not depend on the
        // button or the view.
        followStyleSheet(button, [choice, isCurrent](const QPalette& surroundings) {
            const ColorScheme scheme = colorSchemeOf(surroundings);
            const QColor text =
                isCurrent ? replyColor(choice, scheme) : namedColor(NamedColor::label, scheme);
            // The current reply has its own colour at 20 percent behind it, the others the muted
            // colour at 10 percent. For accepted as the current reply that is green text on pale
            // green, next to two buttons in the normal label colour.
            const QColor fill = isCurrent ? withAlpha(replyColor(choice, scheme), 0.2)
                                          : withAlpha(mutedTextColor(scheme), 0.1);
            return QStringLiteral(
                       "QPushButton { color: %1; background-color: %2; border: none;"
                       " border-radius: 12px; padding: 5px 12px; }"
                       "QPushButton:disabled { color: %3; }")
                .arg(styleSheetColor(text), styleSheetColor(fill), styleSheetColor(withAlpha(text, 0.45)));
        });
        // Makes the marked button recognizable from outside by a property, without reading its
        // colours or font.
        button->setProperty("current", isCurrent);
        // The result is dropped on purpose, as the cast shows; nothing in this row reacts to it.
        connect(button, &QPushButton::clicked, m_model, [this, choice] { (void)m_model->sendReply(choice); });
        row->addWidget(button);
        m_replyButtons.append(button);
    }
    row->addStretch();
    // While the model is saving, all the reply buttons are disabled and take the fainter text
    // colour from their style sheet; when saving ends the same handler enables them again.
    connect(m_model, &EventEditorModel::dialogsChanged, this, [this] {
        // as_const keeps the loop from detaching the shared list, which would copy it needlessly.
        for (QPushButton* button : std::as_const(m_replyButtons)) {
            button->setEnabled(!m_model->saving.value());
        }
    });
    return formRow(QStringLiteral("checkmark.circle"), holder, Qt::AlignVCenter, 12);
}
