/*
 * Lists stock quotes under a heading, one painted row for each. MenuBarStocks::reload() compares
 * the quotes in the state with those the rows hold and either repaints the rows or builds them all
 * anew; a row takes its quote at construction. It runs on construction and on a change of language
 * or palette, so after new quotes arrive reload() has to be called. StockRow paints from the right
 * edge inwards, and the name gets the width that the change and the price leave.
 */
#include "views/menu_bar/menu_bar_stocks.h"

#include "foundation/text_chooser.h"
#include "logic/menu_bar_sections.h"
#include "logic/stock_presets.h"
#include "state/app_state.h"
#include "views/style/app_font.h"
#include "views/style/language_texts.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/symbol_icons.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double kRowInset = 3;
constexpr double kStocksSpacing = 8;
constexpr double kChangeWidth = 74;
constexpr double kTriangleSize = 8;
constexpr double kTriangleToText = 2;

}  // namespace

StockRow::StockRow(StockQuote quote, QWidget* parent) : QWidget(parent), m_quote(std::move(quote)) {
    setObjectName(QStringLiteral("stockRow"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The width of 0 leaves the width to the layout. The height is that of the boldest font used plus
// 3 above and below, for example 15 + 6 = 21, and the fixed vertical policy holds the row to it.
QSize StockRow::sizeHint() const {
    return {0,
            int(std::ceil(QFontMetricsF(AppFont::pixelFont(12, QFont::DemiBold)).height() + 2 * kRowInset))};
}

void StockRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QRectF area = QRectF(rect()).adjusted(0, kRowInset, 0, -kRowInset);
    const QFont nameFont = AppFont::pixelFont(12, QFont::Medium);
    const QFont priceFont = AppFont::pixelFont(12);
    const QFont changeFont = AppFont::pixelFont(12, QFont::DemiBold);
    // Gives the top edge at which a line of this font is centred in the row: in an area 20 high, a
    // line of 15 starts 2.5 down.
    const auto baselineTop = [&area](const QFont& font) {
        return area.top() + (area.height() - QFontMetricsF(font).height()) / 2;
    };

    // From the right: the change column, the price, then the name in what is left.
    const QRectF change(area.right() - kChangeWidth, area.top(), kChangeWidth, area.height());
    if (const std::optional<StockChange> moved = stockChange(m_quote)) {
        const QColor color =
            namedColor(moved->rising ? NamedColor::systemGreen : NamedColor::systemRed, scheme);
        const double textWidth = QFontMetricsF(changeFont).horizontalAdvance(moved->text);
        painter.setPen(color);
        drawTextAt(painter, QPointF(change.right() - textWidth, baselineTop(changeFont)), moved->text,
                   changeFont);
        // The triangle sits directly before the text, not at the column's edge: a text 40 wide
        // puts its left side at 40 + 2 + 8 = 50 from the right.
        const double triangleLeft = change.right() - textWidth - kTriangleToText - kTriangleSize;
        drawSymbol(painter,
                   moved->rising ? QStringLiteral("arrowtriangle.up.fill")
                                 : QStringLiteral("arrowtriangle.down.fill"),
                   QRectF(triangleLeft, area.center().y() - kTriangleSize / 2, kTriangleSize, kTriangleSize),
                   color);
    }
    const QString price = m_quote.priceText();
    const double priceWidth = QFontMetricsF(priceFont).horizontalAdvance(price);
    const double priceLeft = change.left() - kStocksSpacing - priceWidth;
    painter.setPen(mutedTextColor(scheme));
    drawTextAt(painter, QPointF(priceLeft, baselineTop(priceFont)), price, priceFont);

    painter.setPen(namedColor(NamedColor::label, scheme));
    // The price is drawn in full and the name is shortened. In a row 260 wide with a price of 50,
    // the price starts at 260 - 74 - 8 - 50 = 128 and the name gets 120. A long price could make
    // this negative, hence the 0.
    const double nameWidth = std::max(0.0, priceLeft - kStocksSpacing - area.left());
    drawTextAt(painter, QPointF(area.left(), baselineTop(nameFont)),
               QFontMetricsF(nameFont).elidedText(stockDisplayName(m_quote), Qt::ElideRight, nameWidth),
               nameFont);
}

MenuBarStocks::MenuBarStocks(AppState& state, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_symbol(new QLabel(this)),
      m_title(new QLabel(this)),
      m_list(new QVBoxLayout) {
    setObjectName(QStringLiteral("menuBarStocks"));
    m_title->setObjectName(QStringLiteral("stocksTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(AppFont::pixelFont(13, QFont::DemiBold));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 10, 14, 6);
    header->addWidget(m_symbol);
    header->addWidget(m_title);
    header->addStretch(1);

    m_list->setContentsMargins(14, 0, 14, 8);
    m_list->setSpacing(2);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addLayout(m_list);
    LanguageTexts::follow(this, [this] { reload(); });
    reload();
}

// Static, so whoever builds the window can ask before a block exists. Both the setting and at
// least one quote are needed.
bool MenuBarStocks::isWanted(const AppState& state) {
    return state.showStocks.value() && !state.stocks->isEmpty();
}

void MenuBarStocks::reload() {
    m_title->setText(L(QStringLiteral("株価"), QStringLiteral("Stocks")));
    m_symbol->setPixmap(symbolPixmap(QStringLiteral("chart.line.uptrend.xyaxis"), 14,
                                     namedColor(NamedColor::label, this), devicePixelRatioF()));
    const QList<StockQuote>& quotes = m_state.stocks.value();
    // Compared place by place, so a new order counts as a change too. The loop ends at the first
    // difference, and unequal sizes skip it, which keeps both indices in range.
    bool same = quotes.size() == m_rows.size();
    for (qsizetype index = 0; same && index < quotes.size(); ++index) {
        same = m_rows[index]->quote() == quotes[index];
    }
    // The same quotes keep their widgets; a repaint is enough, since each row picks its colours
    // and fonts while painting.
    if (same) {
        for (StockRow* row : m_rows) {
            row->update();
        }
        return;
    }
    // Deleting a row also takes it out of the layout. The list is cleared straight after, so that
    // no pointer to a deleted row remains.
    qDeleteAll(m_rows);
    m_rows.clear();
    for (const StockQuote& quote : quotes) {
        auto* row = new StockRow(quote, this);
        m_list->addWidget(row);
        m_rows.append(row);
    }
}

void MenuBarStocks::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The heading's symbol is a pixmap in the old colour and must be drawn again; the rows are
        // repainted along the way.
        reload();
    }
}
