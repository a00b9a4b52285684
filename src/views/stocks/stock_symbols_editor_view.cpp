/*
 * Runs a dialog that edits the shared list of stock symbols directly, so there is nothing to save
 * or undo when it closes. Chips, the remove buttons and the text field all go through addSymbol()
 * or removeSymbol(), which write the list to the application state. The widgets are not updated
 * there: the state's settingsChanged signal leads to redraw(), which brings the count, the rows
 * and the chips in line with the list. The chips are built once and only restyled, while the rows
 * are made anew each time.
 */
#include "views/stocks/stock_symbols_editor_view.h"

#include "foundation/blank_trimming.h"
#include "foundation/text_chooser.h"
#include "logic/stock_presets.h"
#include "state/app_state.h"
#include "views/flex_wrap.h"
#include "views/style/app_font.h"
#include "views/style/following_text_color.h"
#include "views/style/named_colors.h"
#include "views/style/painting.h"
#include "views/style/plain_widgets.h"
#include "views/style/symbol_icons.h"

#include <QBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

constexpr int kEditorWidth = 620;
constexpr int kEditorHeight = 780;
// The list scrolls inside this fixed height, so a long list cannot push the presets out of the
// dialog, whose own size is fixed too.
constexpr int kListHeight = 180;

// The names are chosen by L() when this runs, which is once for each dialog, so they stay as they
// were when it was made. The symbols are the exact strings that go into the stored list and by
// which a chip finds out whether it is selected.
QList<StockSymbolsEditorView::Category> presetCatalogue() {
    using Preset = StockSymbolsEditorView::Preset;
    const auto preset = [](const char* symbol, const QString& name) {
        return Preset{QString::fromLatin1(symbol), name};
    };
    return {
        {L(QStringLiteral("主要指数"), QStringLiteral("Major indexes")),
         {preset("^N225", L(QStringLiteral("日経平均"), QStringLiteral("Nikkei 225"))),
          preset("^GSPC", QStringLiteral("S&P500")),
          preset("^DJI", L(QStringLiteral("NYダウ"), QStringLiteral("Dow Jones"))),
          preset("^IXIC", QStringLiteral("NASDAQ"))}},
        // Not "Stocks": that is the quotes' own name, which several languages give a word that does not
        // name one kind of symbol among the others here.
        {L(QStringLiteral("個別株"), QStringLiteral("Individual stocks")),
         {preset("AAPL", QStringLiteral("Apple")), preset("NVDA", QStringLiteral("NVIDIA")),
          preset("TSLA", QStringLiteral("Tesla")),
          preset("7203.T", L(QStringLiteral("トヨタ"), QStringLiteral("Toyota"))),
          preset("6758.T", L(QStringLiteral("ソニーG"), QStringLiteral("Sony Group"))),
          preset("9984.T", L(QStringLiteral("ソフトバンクG"), QStringLiteral("SoftBank Group")))}},
        {L(QStringLiteral("為替"), QStringLiteral("Currencies")),
         {preset("USDJPY=X", L(QStringLiteral("ドル円"), QStringLiteral("USD/JPY"))),
          preset("EURJPY=X", L(QStringLiteral("ユーロ円"), QStringLiteral("EUR/JPY"))),
          preset("EURUSD=X", L(QStringLiteral("ユーロドル"), QStringLiteral("EUR/USD"))),
          preset("GBPJPY=X", L(QStringLiteral("ポンド円"), QStringLiteral("GBP/JPY")))}},
        {L(QStringLiteral("暗号資産"), QStringLiteral("Crypto")),
         {preset("BTC-USD", L(QStringLiteral("ビットコイン"), QStringLiteral("Bitcoin"))),
          preset("ETH-USD", L(QStringLiteral("イーサリアム"), QStringLiteral("Ethereum"))),
          preset("SOL-USD", QStringLiteral("Solana"))}},
    };
}

// Without a tone the label keeps the default text colour of its palette, and without a name it
// gets no object name.
QLabel* textLabel(const QString& text, double size, QFont::Weight weight, std::optional<TextTone> tone,
                  const char* name = nullptr) {
    auto* label = new QLabel(text);
    if (name) {
        label->setObjectName(QLatin1String(name));
    }
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFont::pixelFont(size, weight));
    if (tone) {
        followTextColor(label, *tone);
    }
    return label;
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

}  // namespace

StockSymbolsEditorView::StockSymbolsEditorView(AppState& state, QWidget* parent)
    : QDialog(parent), m_state(state), m_presets(presetCatalogue()) {
    setObjectName(QStringLiteral("stockSymbolsEditor"));
    setWindowTitle(L(QStringLiteral("表示する銘柄"), QStringLiteral("Symbols to show")));
    setFixedSize(kEditorWidth, kEditorHeight);
    const TextTone muted = TextTone::muted;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    column->addWidget(textLabel(L(QStringLiteral("表示する銘柄"), QStringLiteral("Symbols to show")), 15,
                                QFont::DemiBold, std::nullopt, "title"));

    // The current list.
    auto* current = new QVBoxLayout;
    current->setSpacing(6);
    m_count = textLabel(QString(), 11, QFont::Normal, muted, "count");
    // The count, the empty hint and the scrolled rows are stacked together; redraw() shows either
    // the hint or the rows, depending on whether the list is empty.
    current->addWidget(m_count);
    m_empty = textLabel(L(QStringLiteral("銘柄がありません。下から追加してください。"),
                          QStringLiteral("No symbols yet. Add some below.")),
                        12, QFont::Normal, muted, "empty");
    current->addWidget(m_empty);
    auto* rowsScroll = new QScrollArea;
    rowsScroll->setObjectName(QStringLiteral("currentList"));
    rowsScroll->setFixedHeight(kListHeight);
    rowsScroll->setWidgetResizable(true);
    rowsScroll->setFrameShape(QFrame::NoFrame);
    auto* rowsHolder = new QWidget;
    m_rows = new QVBoxLayout(rowsHolder);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    // The stretch keeps a few rows at the top instead of spread over the height. It must stay the
    // last item: rebuildRows() counts on it when it clears and fills the layout.
    m_rows->addStretch(1);
    rowsScroll->setWidget(rowsHolder);
    m_rowsScroll = rowsScroll;
    current->addWidget(rowsScroll);
    column->addLayout(current);
    column->addWidget(divider());

    // The presets by category, then the custom symbol.
    auto* addScroll = new QScrollArea;
    addScroll->setWidgetResizable(true);
    addScroll->setFrameShape(QFrame::NoFrame);
    auto* addHolder = new QWidget;
    auto* adding = new QVBoxLayout(addHolder);
    adding->setContentsMargins(0, 0, 0, 0);
    adding->setSpacing(14);
    auto* presetsSection = new QVBoxLayout;
    presetsSection->setSpacing(8);
    presetsSection->addWidget(
        textLabel(L(QStringLiteral("追加（カテゴリから選ぶ）"), QStringLiteral("Add (pick from a category)")),
                  11, QFont::Normal, muted));
    for (const Category& category : m_presets) {
        auto* group = new QVBoxLayout;
        group->setSpacing(4);
        group->addWidget(textLabel(category.name, 11, QFont::DemiBold, muted, "category"));
        // presetChip() also enters each button in m_chips, so all chips are known by the time the
        // first redraw() styles them.
        FlexWrap* chips =
            FlexWrap::of(category.presets, [this](const Preset& preset) { return presetChip(preset); });
        chips->setObjectName(QStringLiteral("chips"));
        group->addWidget(chips);
        presetsSection->addLayout(group);
    }
    adding->addLayout(presetsSection);
    adding->addWidget(divider());
    auto* custom = new QVBoxLayout;
    custom->setSpacing(6);
    custom->addWidget(textLabel(L(QStringLiteral("その他の銘柄を追加（Yahoo 形式）"),
                                  QStringLiteral("Add another symbol (Yahoo format)")),
                                11, QFont::Normal, muted));
    auto* fieldRow = new QHBoxLayout;
    m_customField = new QLineEdit;
    m_customField->setObjectName(QStringLiteral("customSymbol"));
    m_customField->setPlaceholderText(L(QStringLiteral("例：META、9432.T、GBPUSD=X、DOGE-USD"),
                                        QStringLiteral("For example: META, 9432.T, GBPUSD=X, DOGE-USD")));
    // Lets eventFilter() see the field's keys before the field and the dialog do.
    m_customField->installEventFilter(this);
    fieldRow->addWidget(m_customField, 1);
    m_addButton = plainButton(L(QStringLiteral("追加"), QStringLiteral("Add")), "add", nullptr);
    fieldRow->addWidget(m_addButton);
    custom->addLayout(fieldRow);
    QLabel* explanation =
        textLabel(L(QStringLiteral("米国株はそのまま（AAPL）、日本株は「7203.T」、為替は「USDJPY="
                                   "X」、暗号資産は「BTC-USD」の形式です。"),
                    QStringLiteral(
                        "US stocks use the plain ticker (AAPL), Japanese stocks use “7203.T”, currencies use "
                        "“USDJPY=X” and crypto uses “BTC-USD”.")),
                  11, QFont::Normal, muted);
    explanation->setWordWrap(true);
    custom->addWidget(explanation);
    adding->addLayout(custom);
    adding->addStretch(1);
    addScroll->setWidget(addHolder);
    // The stretch factor gives this section the height that the fixed parts leave over.
    column->addWidget(addScroll, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_done = new QPushButton(L(QStringLiteral("完了"), QStringLiteral("Done")));
    m_done->setObjectName(QStringLiteral("done"));
    // Return presses the default button of a dialog, so without the event filter adding a symbol
    // by keyboard would close the editor.
    m_done->setDefault(true);
    m_done->setMinimumHeight(30);
    bottom->addWidget(m_done);
    column->addLayout(bottom);

    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_addButton, &QPushButton::clicked, this, &StockSymbolsEditorView::addCustomSymbol);
    connect(m_customField, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Text of spaces and tabs alone counts as empty, matching addSymbol(), which would skip
        // it.
        m_addButton->setEnabled(!trimmedOfSpacesAndTabs(text).isEmpty());
    });
    // Set by hand because the field starts empty and textChanged is not emitted until its text
    // changes.
    m_addButton->setEnabled(false);
    connect(&m_state, &AppState::settingsChanged, this, &StockSymbolsEditorView::redraw);
    // Fills the rows and styles the chips for the first time; it needs the widgets made above.
    redraw();
}

// Searches the chips in the order they were made. A symbol that is no preset, such as one typed by
// the user, has no chip and gives nullptr.
QToolButton* StockSymbolsEditorView::chip(const QString& symbol) const {
    for (const auto& [chipSymbol, button] : m_chips) {
        if (chipSymbol == symbol) {
            return button;
        }
    }
    return nullptr;
}

// Return in the field adds the symbol there and goes no further: it must not also press "Done".
bool StockSymbolsEditorView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_customField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter, so
        // both are checked.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addCustomSymbol();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void StockSymbolsEditorView::addSymbol(const QString& symbol) {
    // The list is stored as one text joined by ",": a comma inside one symbol would come back as
    // several after a restart, so each part is a symbol of its own.
    QStringList symbols = m_state.stockSymbols.value();
    bool added = false;
    for (const QString& part : symbol.split(QLatin1Char(','))) {
        const QString trimmed = trimmedOfSpacesAndTabs(part);
        // The check runs against the growing copy, so repeats within the text are caught too. With
        // AAPL already listed, "META, AAPL,,META" is split into four parts: META is added, AAPL
        // and the second META are duplicates, and the part between the two commas is empty.
        // Comparison is by exact case.
        if (trimmed.isEmpty() || symbols.contains(trimmed)) {
            continue;
        }
        symbols.append(trimmed);
        added = true;
    }
    // Text that adds nothing leaves the stored list untouched.
    if (added) {
        m_state.stockSymbols = symbols;
    }
}

void StockSymbolsEditorView::removeSymbol(const QString& symbol) {
    QStringList symbols = m_state.stockSymbols.value();
    symbols.removeAll(symbol);
    m_state.stockSymbols = symbols;
    // The menu bar must not go on naming a symbol that has left the list, so it moves to the first
    // one remaining. With AAPL and NVDA listed and AAPL in the menu bar, removing AAPL puts NVDA
    // there; removing NVDA next leaves the menu bar symbol unset. Removing a symbol that is not in
    // the menu bar changes the list alone.
    if (m_state.menuBarStockSymbol.value() == symbol) {
        m_state.menuBarStockSymbol =
            symbols.isEmpty() ? std::optional<QString>() : std::optional<QString>(symbols.first());
    }
}

void StockSymbolsEditorView::addCustomSymbol() {
    // Upper case makes typed text match the presets and the entries already listed: "aapl" becomes
    // AAPL and is then recognised as a duplicate. addSymbol() itself does not change case, so it
    // relies on this step.
    addSymbol(m_customField->text().toUpper());
    // Clearing the field emits textChanged, which disables the Add button again.
    m_customField->clear();
}

// Reads everything from the state and keeps no copy, so it also shows changes of the list made
// outside this dialog. It runs on every settingsChanged, whichever setting changed.
void StockSymbolsEditorView::redraw() {
    const QStringList& symbols = m_state.stockSymbols.value();
    m_count->setText(
        Lf(QStringLiteral("現在（%d件）"), QStringLiteral("Now showing (%d)"), int(symbols.size())));
    m_empty->setVisible(symbols.isEmpty());
    m_rowsScroll->setVisible(!symbols.isEmpty());
    rebuildRows();
    for (const auto& [symbol, button] : m_chips) {
        // A chip is selected exactly when its symbol is in the list, so removing a row also turns
        // the matching chip back to a plus.
        styleChip(*button, symbols.contains(symbol));
    }
}

void StockSymbolsEditorView::rebuildRows() {
    // Stops at one item, the stretch at the end. With three rows the layout holds four items, and
    // three are taken from the front. takeAt() hands the item over to the caller, and deleting a
    // layout item does not delete its widget, hence the two deletes.
    while (m_rows->count() > 1) {
        QLayoutItem* item = m_rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    const QStringList& symbols = m_state.stockSymbols.value();
    for (qsizetype i = 0; i < symbols.size(); ++i) {
        // Row i goes in at index i, right behind the rows already placed, which keeps the list's
        // order and leaves the stretch last.
        m_rows->insertWidget(int(i), symbolRow(symbols[i]));
    }
}

QWidget* StockSymbolsEditorView::symbolRow(const QString& symbol) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("symbolRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(8);
    layout->addWidget(
        textLabel(stockPresets().value(symbol, symbol), 13, QFont::Medium, std::nullopt, "rowName"));
    layout->addWidget(textLabel(symbol, 11, QFont::Normal, TextTone::muted, "rowSymbol"));
    layout->addStretch(1);
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("remove"));
    remove->setAutoRaise(true);
    showFollowingSymbol(remove, QStringLiteral("minus.circle.fill"), 16, NamedColor::systemRed);
    remove->setToolTip(L(QStringLiteral("削除"), QStringLiteral("Remove")));
    remove->setStyleSheet(QStringLiteral("QToolButton { border: none; }"));
    connect(remove, &QToolButton::clicked, this, [this, symbol] { removeSymbol(symbol); });
    layout->addWidget(remove);
    return row;
}

QToolButton* StockSymbolsEditorView::presetChip(const Preset& preset) {
    auto* chip = new QToolButton;
    chip->setObjectName(QStringLiteral("presetChip"));
    // Plain text: "S&P500" is no shortcut.
    chip->setText(QString(preset.name).replace(QLatin1Char('&'), QStringLiteral("&&")));
    chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    chip->setFont(AppFont::pixelFont(12));
    chip->setIconSize(QSize(9, 9));
    chip->setCursor(Qt::PointingHandCursor);
    // The symbol is copied into the handler because `preset` is only a reference for the length of
    // this call. The handler asks the state at the time of the click, not the chip's look, so the
    // state alone decides between adding and removing.
    connect(chip, &QToolButton::clicked, this, [this, symbol = preset.symbol] {
        if (m_state.stockSymbols->contains(symbol)) {
            removeSymbol(symbol);
        } else {
            addSymbol(symbol);
        }
    });
    // Remembers the button with its symbol for redraw() and chip().
    m_chips.append({preset.symbol, chip});
    return chip;
}

// Changes only the look and the "selected" and "symbol" properties of the chip; the list itself is
// not touched.
void StockSymbolsEditorView::styleChip(QToolButton& chip, bool selected) {
    // This is the name of the icon, not a stock symbol: a tick for a listed symbol, a plus for one
    // that can be added.
    const QString symbol = selected ? QStringLiteral("checkmark") : QStringLiteral("plus");
    chip.setProperty("selected", selected);
    chip.setIcon(symbolIcon(symbol));
    chip.setProperty("symbol", symbol);
    // Both fills are mostly transparent, so the dialog's background shows through; the selected
    // one takes the palette's highlight colour and is a little stronger.
    const QColor fill = selected ? withAlpha(palette().color(QPalette::Highlight), 0.2)
                                 : withAlpha(namedColor(NamedColor::secondaryLabel, this), 0.12);
    // Read after the icon is set, as the icon counts towards the size hint. Half of it as the
    // radius gives the chip round ends; the division drops the remainder, so 24 and 25 both give
    // 12.
    const int height = chip.sizeHint().height();
    chip.setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; "
                                      "padding: 4px 8px; spacing: 3px; }")
                           .arg(styleSheetColor(fill))
                           .arg(height / 2));
}
