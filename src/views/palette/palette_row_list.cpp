/*
 * Measures and paints the palette's rows, and holds them in a list model together with the
 * highlighted row's number. The delegate takes whole PaletteRow values straight from the model
 * instead of asking for roles, so it works only on a PaletteRowModel, not through a proxy. A
 * proposal and a loaded event share one layout of badge, title, chips and hint; a command has its
 * own. sizeHint and paint rely on the same fonts, spacings and padding, so a change to one of
 * these must reach both or the text will no longer fit its row.
 */
#include "views/palette/palette_row_list.h"

#include "foundation/color_text.h"
#include "foundation/text_chooser.h"
#include "logic/event_block_style.h"
#include "logic/palette_date_texts.h"
#include "models/event_alert.h"
#include "models/recurrence_rule.h"
#include "views/style/app_font.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/symbol_icons.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int kPaddingX = 12;
constexpr int kPaddingY = 9;
// Gap between the badge or icon column and the text, in both layouts.
constexpr int kRowListSpacing = 12;
// Side of the square badge, and also the least content height sizeHint gives to a proposal or an
// event.
constexpr int kBadge = 36;
constexpr int kCommandIconWidth = 24;
const QColor kZoomColor = QColor::fromRgbF(0.18f, 0.55f, 1.0f);

// An unset colour means the muted text colour, which paintChips fills in; the symbol and its text
// share the colour.
struct Chip {
    QString symbol;
    QString text;
    std::optional<QColor> color;
};

// Fonts are made by functions so that measuring and painting ask for the same one; sizeHint
// depends on this.
QFont rowTitleFont() {
    return AppFont::pixelFont(15, QFont::DemiBold);
}
QFont detailFont() {
    return AppFont::pixelFont(12);
}
QFont hintFont() {
    return AppFont::pixelFont(11, QFont::Medium);
}
QFont commandTitleFont() {
    return AppFont::pixelFont(14, QFont::Medium);
}
QFont subtitleFont() {
    return AppFont::pixelFont(11);
}

// A rounded plate of the badge's colour with a white symbol on it.
void paintBadge(QPainter& painter, const QRect& rect, const QColor& fill, const QString& symbol,
                int symbolSize, qreal ratio) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, 9, 9);
    const QPixmap image = symbolPixmap(symbol, symbolSize, Qt::white, ratio);
    // Centred by moving one integer centre onto the other. For a badge spanning 0 to 35 the centre
    // is 17, a 16-pixel symbol has its centre at 7, so it moves by 10 and covers 10 to 25, leaving
    // 10 pixels on either side.
    const QRect target(0, 0, symbolSize, symbolSize);
    painter.drawPixmap(target.translated(rect.center() - target.center()), image);
}

// Chips left to right until the width runs out; each a symbol then its text.
void paintChips(QPainter& painter, const QRect& line, const QList<Chip>& chips, const QColor& muted,
                qreal ratio) {
    painter.setFont(detailFont());
    const QFontMetrics metrics(painter.font());
    const int symbolSize = 12;
    int x = line.left();
    for (const Chip& chip : chips) {
        // A chip is begun only if more than its symbol's width is left; otherwise it and those
        // after it are dropped, so the order of the list decides what survives in a narrow row.
        const int room = line.right() - x;
        if (room <= symbolSize) {
            break;
        }
        const QColor color = chip.color.value_or(muted);
        painter.drawPixmap(QRect(x, line.center().y() - symbolSize / 2, symbolSize, symbolSize),
                           symbolPixmap(chip.symbol, symbolSize, color, ratio));
        x += symbolSize + 4;
        // With 14 pixels left the symbol is still drawn, but the text would start 16 further on,
        // past the end; the clamp keeps the width given to elidedText from going negative.
        const QString text = metrics.elidedText(chip.text, Qt::ElideRight, std::max(0, line.right() - x));
        painter.setPen(color);
        painter.drawText(QRect(x, line.top(), line.right() - x, line.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
        // Advances by the shortened text, not the full one. A chip with 50 pixels of text takes 12
        // + 4 + 50 + 8, so the next starts 74 further right.
        x += metrics.horizontalAdvance(text) + 8;
    }
}

// The hint at the right ("⏎ Create"); returns its left edge.
int paintHint(QPainter& painter, const QRect& content, const QString& hint, const QColor& muted) {
    painter.setFont(hintFont());
    const int width = QFontMetrics(painter.font()).horizontalAdvance(hint);
    const QRect area(content.right() - width, content.top(), width, content.height());
    painter.setPen(muted);
    painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, hint);
    return area.left();
}

// Height of two stacked lines with the gap between them: 18 and 15 with a spacing of 3 give 36.
// The spacing passed when measuring must equal the one used when painting.
int twoLineHeight(const QFont& first, const QFont& second, int spacing) {
    return QFontMetrics(first).height() + spacing + QFontMetrics(second).height();
}

void paintEventRow(QPainter& painter, const QRect& content, const QColor& badgeColor,
                   const QString& badgeSymbol, int badgeSymbolSize, const QString& title,
                   const QColor& titleColor, const QList<Chip>& chips, const QString& hint,
                   const QColor& muted, qreal ratio) {
    // Centred on the row's middle, with its left edge on the content's left edge.
    const QRect badge(content.left(), content.center().y() - kBadge / 2, kBadge, kBadge);
    paintBadge(painter, badge, badgeColor, badgeSymbol, badgeSymbolSize, ratio);
    // Painted before the title because its left edge limits the title and the chips, which stop 8
    // pixels short of it. The hint itself is never shortened.
    const int hintLeft = paintHint(painter, content, hint, muted);
    // QRect::right() is the last pixel inside, left + width - 1, hence the + 1. With content
    // starting at 12 the badge covers 12 to 47 and the text begins at 60.
    const int left = badge.right() + 1 + kRowListSpacing;
    const int right = hintLeft - 8;
    const int height = twoLineHeight(rowTitleFont(), detailFont(), 3);
    const int top = content.center().y() - height / 2;
    painter.setFont(rowTitleFont());
    const QFontMetrics metrics(painter.font());
    // In a very narrow row the hint can reach past the text's start; the clamp then gives a width
    // of 0 instead of a negative one.
    const QRect titleLine(left, top, std::max(0, right - left), metrics.height());
    painter.setPen(titleColor);
    painter.drawText(titleLine, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(title, Qt::ElideRight, titleLine.width()));
    const QRect chipLine(left, titleLine.bottom() + 1 + 3, titleLine.width(),
                         QFontMetrics(detailFont()).height());
    paintChips(painter, chipLine, chips, muted, ratio);
}

QList<Chip> proposalChips(const ParsedEvent& parsed) {
    // The date comes first, and later chips are the first to go when the width runs out. The
    // calendar symbol stands for an all-day event, the clock for one with times.
    QList<Chip> chips{{parsed.isAllDay ? QStringLiteral("calendar") : QStringLiteral("clock"),
                       paletteProposalDateText(parsed.start, parsed.end, parsed.isAllDay), std::nullopt}};
    if (parsed.location) {
        chips.append({QStringLiteral("mappin.and.ellipse"), *parsed.location, std::nullopt});
    }
    if (parsed.recurrence != RecurrenceRule::none) {
        chips.append({QStringLiteral("repeat"), shortLabel(parsed.recurrence), std::nullopt});
    }
    if (parsed.isZoom) {
        chips.append({QStringLiteral("video.fill"), QStringLiteral("Zoom"), kZoomColor});
    }
    // One chip stands for all the reminders and shows the largest offset: 10 and 60 minutes give
    // the label for 60. The emptiness check is required, since max_element on an empty list
    // returns the end, which must not be dereferenced.
    if (parsed.alertMinutes && !parsed.alertMinutes->isEmpty()) {
        const qint64 largest = *std::max_element(parsed.alertMinutes->begin(), parsed.alertMinutes->end());
        chips.append({QStringLiteral("bell.fill"), reminderOffsetLabel(largest), std::nullopt});
    }
    return chips;
}

void paintCommandRow(QPainter& painter, const QRect& content, const AppCommand& command, bool selected,
                     const QColor& accent, const QColor& primary, const QColor& muted, qreal ratio) {
    const int iconSize = 15;
    // The icon sits in the middle of a fixed-width column, so titles line up from one command to
    // the next.
    const QRect iconFrame(content.left(), content.top(), kCommandIconWidth, content.height());
    const QRect icon(0, 0, iconSize, iconSize);
    painter.drawPixmap(icon.translated(iconFrame.center() - icon.center()),
                       symbolPixmap(command.icon, iconSize, selected ? accent : muted, ratio));

    // Right limit of the title and subtitle: the content's edge, or 8 pixels before the shortcut's
    // plate when there is one.
    int right = content.right();
    if (command.shortcut) {
        painter.setFont(hintFont());
        const QFontMetrics metrics(painter.font());
        const QSize size(metrics.horizontalAdvance(*command.shortcut) + 12, metrics.height() + 4);
        // The + 1 makes the plate's last pixel fall on content.right(). Text 40 wide gives a plate
        // of 52; with the edge at 387 it covers 336 to 387 and the title must end by 328.
        const QRect badge(content.right() - size.width() + 1, content.center().y() - size.height() / 2,
                          size.width(), size.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(primary, 0.06));
        painter.drawRoundedRect(badge, 5, 5);
        painter.setPen(muted);
        painter.drawText(badge, Qt::AlignCenter, *command.shortcut);
        right = badge.left() - 8;
    }

    const int left = iconFrame.right() + 1 + kRowListSpacing;
    const int width = std::max(0, right - left);
    const QFontMetrics titleMetrics(commandTitleFont());
    // Without a subtitle the title alone is centred in the row; with one, the pair is centred as a
    // block, using the same spacing of 2 as sizeHint.
    const int height =
        command.subtitle ? twoLineHeight(commandTitleFont(), subtitleFont(), 2) : titleMetrics.height();
    const int top = content.center().y() - height / 2;
    painter.setFont(commandTitleFont());
    painter.setPen(primary);
    painter.drawText(QRect(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(command.title, Qt::ElideRight, width));
    if (command.subtitle) {
        painter.setFont(subtitleFont());
        const QFontMetrics metrics(painter.font());
        painter.setPen(muted);
        painter.drawText(QRect(left, top + titleMetrics.height() + 2, width, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(*command.subtitle, Qt::ElideRight, width));
    }
}

}  // namespace

// The reset makes attached views discard what they knew of the old rows, as their number and kinds
// may all differ. The selection is left as it was, so it has to be set separately; a number past
// the new end simply highlights nothing.
void PaletteRowModel::setRows(QList<PaletteRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Repaints just the row losing the highlight and the row gaining it. The new number is stored
// before the signals go out, because whoever answers them may read selection(). The range check
// matters for the previous number too, which may date from a longer list.
void PaletteRowModel::setSelection(int selection) {
    const int previous = m_selection;
    m_selection = selection;
    for (const int row : {previous, selection}) {
        if (row >= 0 && row < m_rows.size()) {
            Q_EMIT dataChanged(index(row), index(row));
        }
    }
}

int PaletteRowModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Gives plain text to anyone reading the model in the usual way; the delegate does not use it.
QVariant PaletteRowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole) {
        return {};
    }
    const PaletteRow& row = m_rows[index.row()];
    if (const ParsedEvent* parsed = row.proposal()) {
        return parsed->title;
    }
    if (const CalendarEvent* event = row.existingEvent()) {
        return event->summary;
    }
    // The pointer cannot be null here: the variant has three kinds and the other two have been
    // ruled out.
    return row.command()->title;
}

double PaletteRowDelegate::highlightOpacity(const PaletteRow& row) {
    return row.command() ? 0.14 : 0.16;
}

// The width is taken from the option, and the height depends on the kind of row. A foreign model
// or a row past the end leaves the content at 0, which gives the padding alone, 18.
QSize PaletteRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const PaletteRowModel*>(index.model());
    int content = 0;
    if (model && index.row() < model->rows().size()) {
        const PaletteRow& row = model->rows()[index.row()];
        if (const AppCommand* command = row.command()) {
            content = command->subtitle ? twoLineHeight(commandTitleFont(), subtitleFont(), 2)
                                        : QFontMetrics(commandTitleFont()).height();
            // Leaves room for the shortcut's plate, 4 taller than its text, whether or not this
            // command has a shortcut.
            content = std::max(content, QFontMetrics(hintFont()).height() + 4);
        } else {
            content = std::max(kBadge, twoLineHeight(rowTitleFont(), detailFont(), 3));
        }
    }
    return QSize(option.rect.width(), content + 2 * kPaddingY);
}

void PaletteRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const auto* model = qobject_cast<const PaletteRowModel*>(index.model());
    // The row is checked against the model's present list, so an index that outlived its row
    // paints nothing.
    if (!model || index.row() >= model->rows().size()) {
        return;
    }
    const PaletteRow& row = model->rows()[index.row()];
    // The highlight follows the model's own number, not the view's selection state in `option`.
    const bool selected = index.row() == model->selection();
    const QWidget* widget = option.widget;
    const QColor primary = namedColor(NamedColor::label, widget);
    const QColor muted = mutedTextColor(widget);
    const QColor accent = model->accent();
    // Symbols are rendered for the screen's pixel ratio so that they stay sharp on dense displays;
    // without a widget the ratio is taken as 1.
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;

    // The painter is shared with the other rows, and the helpers change its pen, brush, font and
    // render hint, so its state is restored at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Fills the whole row rectangle, padding included, and comes first so that the content lies on
    // top of it.
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(withOpacity(accent, highlightOpacity(row)));
        painter->drawRoundedRect(option.rect, 10, 10);
    }
    // A row of 400 by 54 leaves 376 by 36 for the content, exactly the badge's height.
    const QRect content = option.rect.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    if (const ParsedEvent* parsed = row.proposal()) {
        // A query may yield a date but no title yet; the placeholder is then drawn in the muted
        // colour to set it apart from a real title.
        const bool untitled = parsed->title.isEmpty();
        paintEventRow(*painter, content, accent, QStringLiteral("sparkles"), 16,
                      untitled ? L(QStringLiteral("（タイトル未入力）"), QStringLiteral("(no title yet)"))
                               : parsed->title,
                      untitled ? muted : primary, proposalChips(*parsed),
                      L(QStringLiteral("⏎ 作成"), QStringLiteral("⏎ Create")), muted, ratio);
    } else if (const CalendarEvent* event = row.existingEvent()) {
        QList<Chip> chips{{event->isAllDay ? QStringLiteral("calendar") : QStringLiteral("clock"),
                           paletteEventDateText(event->start, event->isAllDay), std::nullopt}};
        // An event can carry a location that is set but empty; without the second test it would
        // show a symbol with no text.
        if (event->location && !event->location->isEmpty()) {
            chips.append({QStringLiteral("mappin.and.ellipse"), *event->location, std::nullopt});
        }
        paintEventRow(*painter, content, eventBaseColor(*event), QStringLiteral("magnifyingglass"), 15,
                      event->summary, primary, chips, L(QStringLiteral("⏎ 開く"), QStringLiteral("⏎ Open")),
                      muted, ratio);
    } else {
        paintCommandRow(*painter, content, *row.command(), selected, accent, primary, muted, ratio);
    }
    painter->restore();
}
