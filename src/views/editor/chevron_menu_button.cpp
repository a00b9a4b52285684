/*
 * Measures and paints a flat menu button as one row: an optional icon, the label, an optional note
 * and a chevron. The setters store their values, then ask for a new layout and a repaint;
 * sizeHint() and paintEvent() work from those stored values. These two must add up the same
 * pieces, fonts and gaps, or the chevron would leave the button's edge. The label lives in m_text
 * and not in the base class's text, because the base class's painting is not used.
 */
#include "views/editor/chevron_menu_button.h"

#include "views/style/app_font.h"
#include "views/style/named_colors.h"
#include "views/style/symbol_icons.h"

#include <QMenu>
#include <QPainter>

namespace {

constexpr int kSpacing = 8;
constexpr int kChevronSize = 10;
constexpr qreal kTextSize = 14;
constexpr qreal kNoteSize = 12;

}  // namespace

// Qt takes a single "&" in menu text as a shortcut mark and hides it: "A & B" becomes "A && B",
// which shows as "A & B". Apply it once only, since a second pass doubles the marks again.
QString menuText(const QString& text) {
    QString doubled = text;
    return doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

ChevronMenuButton::ChevronMenuButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // The button does not own a menu given to setMenu(); the parent passed here does.
    setMenu(new QMenu(this));
}

QMenu* ChevronMenuButton::choices() const {
    return menu();
}

void ChevronMenuButton::setLabel(const QString& text, bool secondary) {
    if (text == m_text && secondary == m_secondary) {
        return;
    }
    m_text = text;
    m_secondary = secondary;
    // Screen readers would otherwise find no name, as the button's own text stays empty.
    setAccessibleName(text);
    updateGeometry();
    update();
}

void ChevronMenuButton::setNote(const QString& note) {
    if (note == m_note) {
        return;
    }
    m_note = note;
    updateGeometry();
    update();
}

void ChevronMenuButton::setLeadingIcon(const QIcon& icon, int size) {
    // QIcon has no equality operator, so there is no early return here. A null icon forces size 0,
    // which removes both the icon and its gap.
    m_icon = icon;
    m_iconSize = icon.isNull() ? 0 : size;
    updateGeometry();
    update();
}

void ChevronMenuButton::setAccent(const std::optional<QColor>& color) {
    if (color == m_accent) {
        return;
    }
    m_accent = color;
    updateGeometry();
    update();
}

// The accent changes the weight and so the text's width, which is why setAccent() also asks for a
// new layout.
QFont ChevronMenuButton::labelFont() const {
    return AppFont::font(kTextSize, m_accent ? QFont::Medium : QFont::Normal);
}

QSize ChevronMenuButton::sizeHint() const {
    const QFontMetrics text(labelFont());
    int width = text.horizontalAdvance(m_text) + kSpacing + kChevronSize;
    if (m_iconSize > 0) {
        width += m_iconSize + kSpacing;
    }
    if (!m_note.isEmpty()) {
        width += QFontMetrics(AppFont::font(kNoteSize)).horizontalAdvance(m_note) + kSpacing;
    }
    // The 4 extra pixels are the 2 at each end; paintEvent() starts at x = 2.
    return {width + 4, text.height() + 6};
}

void ChevronMenuButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x = 2;
    // Hands out the next slot from the leading edge. In a button 100 wide, a 16-pixel icon gets
    // left 2, or 100 - 2 - 16 = 82 from right to left; x then moves on to 26.
    auto place = [&](int width) {
        const int left = rtl ? this->width() - x - width : x;
        x += width + kSpacing;
        return left;
    };
    const int middle = height() / 2;
    if (m_iconSize > 0) {
        const int left = place(m_iconSize);
        m_icon.paint(&painter, QRect(left, middle - m_iconSize / 2, m_iconSize, m_iconSize));
    }
    const QFont textFont = labelFont();
    painter.setFont(textFont);
    // The accent wins over the muted look when both are set.
    painter.setPen(m_accent      ? *m_accent
                   : m_secondary ? mutedTextColor(this)
                                 : namedColor(NamedColor::label, this));
    const int textWidth = QFontMetrics(textFont).horizontalAdvance(m_text);
    painter.drawText(QRect(place(textWidth), 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     m_text);
    if (!m_note.isEmpty()) {
        const QFont noteFont = AppFont::font(kNoteSize);
        painter.setFont(noteFont);
        painter.setPen(mutedTextColor(this));
        const int noteWidth = QFontMetrics(noteFont).horizontalAdvance(m_note);
        painter.drawText(QRect(place(noteWidth), 0, noteWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         m_note);
    }
    const int left = place(kChevronSize);
    painter.drawPixmap(QRect(left, middle - kChevronSize / 2, kChevronSize, kChevronSize),
                       symbolPixmap(QStringLiteral("chevron.up.chevron.down"), kChevronSize,
                                    mutedTextColor(this), devicePixelRatioF()));
    // The base class paints nothing here, so keyboard focus has to be drawn by hand.
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 4, 4);
    }
}
