/*
 * Draws the cards for themes and fonts and builds the row for a saved look. The two cards are
 * buttons painted by hand: the size hints add up the same paddings, font heights and gaps that
 * paintEvent() uses, so a change to one needs the same change in the other. A click only calls the
 * function given at construction; the selection is fixed for the object's life, so showing another
 * choice takes a new card. The row leaves its texts and buttons to child widgets and paints just
 * the background and the colour chip.
 */
#include "views/appearance/appearance_cards.h"

#include "foundation/text_chooser.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/symbol_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPadding = 8;
constexpr int kMiniatureHeight = 62;

// A theme without an accent of its own takes the control accent that applies to the widget, so the
// picture shows a usable colour either way.
QColor accentOf(const AppTheme& theme, const QWidget* widget) {
    return theme.accent ? *theme.accent : namedColor(NamedColor::controlAccent, widget);
}

void strokeRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width) {
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path moves in by half the width: a 1.5 stroke is inset
    // by 0.75 and stays inside the rectangle instead of being cut at the widget's edge.
    const qreal inset = width / 2;
    painter.drawRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
}

constexpr int kLabelIcon = 14;
constexpr int kCardLabelGap = 5;

QFont labelFont(bool selected) {
    return AppFont::font(12, selected ? QFont::DemiBold : QFont::Normal);
}

// The check mark or the empty circle of a card's label row, and its text after it.
void drawLabelRow(QPainter& painter, const QRectF& row, bool selected, const QColor& tint,
                  const QColor& muted, const QString& text, const QColor& textColor, const QWidget* widget) {
    const int icon = kLabelIcon;
    // The pixmap is made for the screen's pixel ratio and drawn into a rectangle in logical
    // pixels. The null source rectangle stands for the whole pixmap, so the icon keeps its size of
    // 14 on a dense screen.
    painter.drawPixmap(
        QRectF(row.left(), row.center().y() - icon / 2.0, icon, icon),
        symbolPixmap(selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), icon,
                     selected ? tint : muted, widget->devicePixelRatioF()),
        QRectF());
    painter.setFont(labelFont(selected));
    painter.setPen(textColor);
    const QRectF textRect = row.adjusted(icon + kCardLabelGap, 0, 0, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(painter.font()).elidedText(text, Qt::ElideRight, int(textRect.width())));
}

}  // namespace

ThemeCard::ThemeCard(AppTheme theme, bool selected, std::function<void()> onSelect, QWidget* parent)
    : QAbstractButton(parent), m_theme(std::move(theme)), m_selected(selected) {
    setObjectName(QStringLiteral("themeCard-") + m_theme.id);
    setCursor(Qt::PointingHandCursor);
    setToolTip(m_theme.name);
    setAccessibleName(m_theme.name);
    connect(this, &QAbstractButton::clicked, this, [onSelect = std::move(onSelect)] { onSelect(); });
}

QSize ThemeCard::sizeHint() const {
    const int label = QFontMetrics(AppFont::font(12)).height();
    // Top padding, miniature, a gap of 8, the label line and bottom padding: 86 plus the font
    // height. At this height the label row in paintEvent() is exactly one line high.
    return QSize(140, kPadding + kMiniatureHeight + 8 + label + kPadding);
}

QSize ThemeCard::minimumSizeHint() const {
    // The bold face of the selected card is the wider one: choosing a card never cuts its name.
    const int name = QFontMetrics(labelFont(true)).horizontalAdvance(m_theme.name) + 1;
    // Paddings, icon and gap take 16 + 14 + 5 = 35 pixels, so the card grows beyond 118 once the
    // name needs more than 83. The one extra pixel added to the name keeps a rounded text width
    // from eliding its end.
    return QSize(std::max(118, 2 * kPadding + kLabelIcon + kCardLabelGap + name), sizeHint().height());
}

QRectF ThemeCard::miniatureRect() const {
    return QRectF(kPadding, kPadding, width() - 2 * kPadding, kMiniatureHeight);
}

QRectF ThemeCard::barRect(int index) const {
    // The same inset of 8 as in paintEvent(), which draws the dot and the title strip above these
    // bars; the two have to agree or the bars slip out of line.
    const QRectF inner = miniatureRect().adjusted(8, 8, -8, -8);
    const qreal top = inner.top() + 8 + 5;  // under the dot row
    // Four bars share the width left by three gaps of 3. In a card 140 wide the miniature is 124
    // and its inside 108, so a bar is (108 - 9) / 4 = 24.75 wide and the second starts 27.75 from
    // the inner left edge.
    const qreal width = (inner.width() - 3 * 3) / 4;
    return QRectF(inner.left() + index * (width + 3), top, width, 12);
}

void ThemeCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = namedColor(NamedColor::label, this);
    const QColor accent = accentOf(m_theme, this);
    const QRectF card = QRectF(rect());
    fillRoundedRect(painter, card, 10, m_selected ? withAlpha(accent, 0.12) : withAlpha(primary, 0.03));
    strokeRounded(painter, card, 10, m_selected ? accent : withAlpha(primary, 0.08), m_selected ? 1.5 : 1);

    const QRectF mini = miniatureRect();
    fillRoundedRect(
        painter, mini, 8,
        m_theme.background ? *m_theme.background : namedColor(NamedColor::windowBackground, this));
    const QColor surface =
        m_theme.surface ? *m_theme.surface : namedColor(NamedColor::controlBackground, this);
    const QRectF inner = mini.adjusted(8, 8, -8, -8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(QRectF(inner.left(), inner.top(), 8, 8));
    fillRoundedRect(painter, QRectF(inner.left() + 12, inner.top() + 1, 34, 6), 2, surface);
    for (int bar = 0; bar < 4; ++bar) {
        fillRoundedRect(painter, barRect(bar), 2, bar == 1 ? withAlpha(accent, 0.85) : surface);
    }
    // The border is drawn after the miniature's contents so that nothing covers it. A theme
    // without a border colour gets a faint line in the label colour, which keeps the miniature's
    // edge visible on a similar card.
    strokeRounded(painter, mini, 8, m_theme.border ? *m_theme.border : withAlpha(primary, 0.12), 1);

    // The label row takes whatever height is left below the miniature, so in a card stretched by
    // its layout the icon and the name stay centred in that space.
    const QRectF row(kPadding, mini.bottom() + 8, width() - 2 * kPadding,
                     height() - mini.bottom() - 8 - kPadding);
    drawLabelRow(painter, row, m_selected, accent, mutedTextColor(this), m_theme.name, primary, this);
}

FontCard::FontCard(QString id, QString name, QString note, bool selected, std::function<void()> onSelect,
                   QWidget* parent)
    : QAbstractButton(parent),
      m_id(std::move(id)),
      m_name(std::move(name)),
      m_note(std::move(note)),
      m_selected(selected) {
    setObjectName(QStringLiteral("fontCard-") + m_id);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_name);
    connect(this, &QAbstractButton::clicked, this, [onSelect = std::move(onSelect)] { onSelect(); });
}

QSize FontCard::sizeHint() const {
    // The sample is a 22-point bold line, a gap of 3, a 14-point line and 20 for the margins of 10
    // above and below. Both lines are measured in the card's own family, so the height differs
    // from one family to another; paintEvent() repeats the sum.
    const int sample = QFontMetrics(AppFont::font(m_id, 22, QFont::Bold)).height() + 3 +
                       QFontMetrics(AppFont::font(m_id, 14)).height() + 20;
    const int label = QFontMetrics(AppFont::font(12)).height() + 1 + QFontMetrics(AppFont::font(10)).height();
    return QSize(220, kPadding + sample + 6 + label + kPadding);
}

void FontCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = colorSchemeOf(this) == ColorScheme::dark;
    const QColor ink = dark ? QColor(Qt::white) : QColor(Qt::black);
    const QColor primary = namedColor(NamedColor::label, this);
    const QColor accent = namedColor(NamedColor::controlAccent, this);
    strokeRounded(painter, QRectF(rect()), 10, m_selected ? accent : withAlpha(primary, 0.08),
                  m_selected ? 1.5 : 1);

    // The sample's fonts carry the family id, while the name and the note below use the interface
    // font, so a family that is hard to read can still be told by its name.
    const QFont big = AppFont::font(m_id, 22, QFont::Bold);
    const QFont line = AppFont::font(m_id, 14);
    const int sampleHeight = QFontMetrics(big).height() + 3 + QFontMetrics(line).height() + 20;
    const QRectF sample(kPadding, kPadding, width() - 2 * kPadding, sampleHeight);
    fillRoundedRect(painter, sample, 8, withAlpha(primary, 0.04));
    const QRectF text = sample.adjusted(10, 10, -10, -10);
    painter.setPen(ink);
    painter.setFont(big);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop,
                     L(QStringLiteral("12 木曜日"), QStringLiteral("12 Thursday")));
    painter.setPen(withAlpha(ink, 0.74));
    painter.setFont(line);
    // The second line starts below the full height of the bold one plus the gap of 3. It is elided
    // to the card's width, as a wide family could otherwise run past the sample.
    const QRectF second = text.adjusted(0, QFontMetrics(big).height() + 3, 0, 0);
    painter.drawText(second, Qt::AlignLeft | Qt::AlignTop,
                     QFontMetrics(line).elidedText(L(QStringLiteral("予定 Ag 9:00 打ち合わせ"),
                                                     QStringLiteral("Event Ag 9:00 Meeting")),
                                                   Qt::ElideRight, int(second.width())));

    const int nameHeight = QFontMetrics(AppFont::font(12)).height();
    const QRectF nameRow(kPadding, sample.bottom() + 6, width() - 2 * kPadding, nameHeight);
    drawLabelRow(painter, nameRow, m_selected, accent, mutedTextColor(this), m_name, ink, this);
    painter.setFont(AppFont::font(10));
    painter.setPen(withAlpha(ink, 0.74));
    // The inset of 19 is the label row's icon of 14 plus its gap of 5, so the note begins right
    // under the name. It has to follow those two constants.
    const QRectF noteRow = nameRow.translated(0, nameHeight + 1).adjusted(19, 0, 0, 0);
    painter.drawText(noteRow, Qt::AlignLeft | Qt::AlignTop,
                     QFontMetrics(painter.font()).elidedText(m_note, Qt::ElideRight, int(noteRow.width())));
}

// The theme is looked up from m_look, not from the parameter, which has been moved from by then.
// This relies on m_look being declared before m_theme, since members are initialized in the order
// of their declaration.
TemplateRow::TemplateRow(DesignTemplate look, bool isCurrent, std::function<void()> onApply,
                         std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), m_look(std::move(look)), m_theme(AppTheme::themeForId(m_look.themeId)) {
    setObjectName(QStringLiteral("templateRow-") + m_look.id);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10 + 16 + 3 + 8 + 10, 6, 10, 6);  // the colour chip is painted in the margin
    row->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto* name = new QLabel(this);
    // The name is free text, so it is shown as plain text; by default a label would render
    // anything that looks like markup.
    name->setTextFormat(Qt::PlainText);
    name->setText(m_look.name);
    name->setFont(AppFont::font(13, QFont::Medium));
    name->setMinimumWidth(40);
    // With the Ignored policy the label's own width does not count, so a long name is cut instead
    // of widening the row and pushing the buttons out. The minimum of 40 keeps a part of it
    // visible.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(name);
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("templateDetail"));
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setFont(AppFont::font(11));
    m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QString detail = m_theme.name;
    if (m_look.backgroundImagePath) {
        detail += QStringLiteral("  ") + L(QStringLiteral("背景画像"), QStringLiteral("Background image"));
    }
    m_detail->setText(detail);
    followTextColor(m_detail, TextTone::muted);
    titles->addWidget(m_detail);
    row->addLayout(titles, 1);
    // The label exists just for the look in use; for other rows m_inUse stays null, and callers of
    // inUseLabel() have to expect that.
    if (isCurrent) {
        m_inUse = new QLabel(L(QStringLiteral("適用中"), QStringLiteral("In use")), this);
        m_inUse->setObjectName(QStringLiteral("inUse"));
        m_inUse->setFont(AppFont::font(11));
        followTextColor(m_inUse, TextTone::muted);
        row->addWidget(m_inUse);
    }
    m_apply = new QPushButton(L(QStringLiteral("適用"), QStringLiteral("Apply")), this);
    m_apply->setObjectName(QStringLiteral("applyTemplate"));
    connect(m_apply, &QPushButton::clicked, this, [onApply = std::move(onApply)] { onApply(); });
    row->addWidget(m_apply);
    m_delete = new QToolButton(this);
    m_delete->setObjectName(QStringLiteral("deleteTemplate"));
    m_delete->setIcon(symbolIcon(QStringLiteral("trash")));
    m_delete->setAutoRaise(true);
    m_delete->setToolTip(L(QStringLiteral("削除"), QStringLiteral("Delete")));
    connect(m_delete, &QToolButton::clicked, this, [onDelete = std::move(onDelete)] { onDelete(); });
    row->addWidget(m_delete);
}

void TemplateRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = namedColor(NamedColor::label, this);
    fillRoundedRect(painter, QRectF(rect()), 8, withAlpha(primary, 0.04));
    // The chip is 22 high, so it starts 11 above the middle. Its two parts span 10 to 26 and 29 to
    // 37, within the left margin of 47 that the constructor keeps free of child widgets.
    const qreal top = height() / 2.0 - 11;
    const QRectF first(10, top, 16, 22);
    const QRectF second(10 + 16 + 3, top, 8, 22);
    fillRoundedRect(
        painter, first, 3,
        m_theme.background ? *m_theme.background : namedColor(NamedColor::windowBackground, this));
    fillRoundedRect(painter, second, 3, accentOf(m_theme, this));
    // The united rectangle also covers the gap of 3 between the parts, so one outline runs around
    // both and holds them together as a single chip.
    strokeRounded(painter, first.united(second), 3, withAlpha(primary, 0.12), 1);
}
