// The symbol editor over a state object: typed symbols, preset chips, removing, the menu-bar symbol,
// the rows' names and the chip grid.
#include "logic/stock_presets.h"
#include "state/behaviour_fakes.h"
#include "support/locale_scopes.h"
#include "views/flex_wrap.h"
#include "views/stocks/stock_symbols_editor_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace stock_symbols_editor_test {

namespace {

// Drives the symbol editor the way a user would and checks the resulting list in the state, the
// stored text and the widgets. Opening writes a stored list if one is given, builds a state from
// the store, and then puts an editor over that state. Every edit goes through the editor into the
// state, and the rows, count and chips are read back from the widgets. The order in opening
// matters: a list stored after the state was made would come too late for the first display.
class StockSymbolsEditorTest : public BehaviourFixture {
protected:
    InterfaceLanguage m_english{QStringLiteral("en")};
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<StockSymbolsEditorView> m_editor;

    void open(const std::optional<QString>& storedSymbols = std::nullopt) {
        if (storedSymbols) {
            m_store.setValue(QStringLiteral("stockSymbols"), *storedSymbols);
        }
        m_state = makeState();
        m_editor = std::make_unique<StockSymbolsEditorView>(*m_state);
        m_editor->show();
    }
    // Replaces whatever the field holds, then presses Return on the field itself, so the entry
    // takes the keyboard route and not the add button.
    void type(const QString& text) {
        m_editor->customField().setFocus();
        m_editor->customField().setText(text);
        QTest::keyClick(&m_editor->customField(), Qt::Key_Return);
    }
    [[nodiscard]] QStringList symbols() const { return m_state->stockSymbols.value(); }
    [[nodiscard]] QString count() const {
        return m_editor->findChild<QLabel*>(QStringLiteral("count"))->text();
    }
    // Collects one named label from each row, in row order, so names and symbols can be compared
    // as separate lists.
    [[nodiscard]] QStringList rowTexts(const char* part) const {
        QStringList texts;
        for (const QWidget* row : m_editor->findChildren<QWidget*>(QStringLiteral("symbolRow"))) {
            texts.append(row->findChild<QLabel*>(QLatin1String(part))->text());
        }
        return texts;
    }
};

// The list a state starts with when nothing is stored. New symbols go to the end, so tests expect
// this list plus the additions.
const QStringList kDefaults = {"^N225", "^GSPC", "USDJPY=X", "BTC-USD", "AAPL", "ETH-USD"};

TEST_F(StockSymbolsEditorTest, TypedSymbolsAreUpperCasedTrimmedAndAddedOnce) {
    open();
    EXPECT_EQ(count(), QStringLiteral("Now showing (6)"));
    type(QStringLiteral(" doge-usd\t"));
    EXPECT_EQ(symbols(), (kDefaults + QStringList{QStringLiteral("DOGE-USD")}));
    EXPECT_TRUE(m_editor->customField().text().isEmpty());
    EXPECT_EQ(count(), QStringLiteral("Now showing (7)"));
    EXPECT_TRUE(m_editor->isVisible()) << "Return in the field does not press Done";

    // Attached after the first addition, so it counts only what the next two entries cause, which
    // must be nothing.
    QSignalSpy assigned(m_state.get(), &AppState::settingsChanged);
    type(QStringLiteral("aapl"));       // listed already
    type(QStringLiteral("\u3000 \t"));  // blanks only, the full-width space among them
    EXPECT_EQ(assigned.count(), 0);
    EXPECT_EQ(symbols().size(), 7);
    EXPECT_TRUE(m_editor->customField().text().isEmpty());
}

TEST_F(StockSymbolsEditorTest, ACommaSeparatedEntryAddsEachSymbolInOneChange) {
    open();
    QSignalSpy assigned(m_state.get(), &AppState::settingsChanged);
    // Split at the commas, this gives META, a blank, MSFT, META again and AAPL. The blank, the
    // repeat and the symbol already listed drop out, leaving two additions made in a single
    // change.
    type(QStringLiteral("meta, ,msft,META,aapl"));
    EXPECT_EQ(symbols(), (kDefaults + QStringList{QStringLiteral("META"), QStringLiteral("MSFT")}));
    EXPECT_EQ(assigned.count(), 1);
    // What is stored reads back as the same list.
    EXPECT_EQ(m_store.value(QStringLiteral("stockSymbols"))->toString(),
              QStringLiteral("^N225,^GSPC,USDJPY=X,BTC-USD,AAPL,ETH-USD,META,MSFT"));
    // A second state over the same store shows that the saved text leads back to the same list.
    const auto reopened = makeState();
    EXPECT_EQ(reopened->stockSymbols.value(), symbols());
}

TEST_F(StockSymbolsEditorTest, TheAddButtonWaitsForSomethingToAdd) {
    open();
    EXPECT_FALSE(m_editor->addButton().isEnabled());
    // Blanks do not count as input, the full-width space included, so the button follows the
    // trimmed text and not the raw length.
    m_editor->customField().setText(QStringLiteral(" \t\u3000"));
    EXPECT_FALSE(m_editor->addButton().isEnabled());
    m_editor->customField().setText(QStringLiteral(" 9432.t"));
    ASSERT_TRUE(m_editor->addButton().isEnabled());
    m_editor->addButton().click();
    EXPECT_EQ(symbols().last(), QStringLiteral("9432.T"));
    // Adding empties the field, which turns the button off again.
    EXPECT_FALSE(m_editor->addButton().isEnabled());
}

TEST_F(StockSymbolsEditorTest, ChipsToggleTheirSymbol) {
    open();
    // The same pointer is used through both clicks, so the chip must update in place; rebuilding
    // the chips would leave it dangling.
    QToolButton* apple = m_editor->chip(QStringLiteral("AAPL"));
    ASSERT_NE(apple, nullptr);
    EXPECT_EQ(apple->text(), QStringLiteral("Apple"));
    // Qt reads a single ampersand in a button's text as a shortcut marker; doubled, it shows as
    // one.
    EXPECT_EQ(m_editor->chip(QStringLiteral("^GSPC"))->text(), QStringLiteral("S&&P500")) << "no mnemonic";
    EXPECT_EQ(apple->property("symbol").toString(), QStringLiteral("checkmark"));
    apple->click();
    EXPECT_FALSE(symbols().contains(QStringLiteral("AAPL")));
    EXPECT_EQ(apple->property("symbol").toString(), QStringLiteral("plus"));
    EXPECT_FALSE(apple->property("selected").toBool());
    apple->click();
    EXPECT_EQ(symbols().last(), QStringLiteral("AAPL")) << "back at the end, not at its old place";
    EXPECT_EQ(apple->property("symbol").toString(), QStringLiteral("checkmark"));
}

TEST_F(StockSymbolsEditorTest, RemovingMovesTheMenuBarSymbolAndEmptiesTheList) {
    // A stored list keeps its duplicates, unlike typed entries, which lets the test check that
    // removal takes every copy.
    open(QStringLiteral("AAPL,^N225,AAPL"));
    m_state->menuBarStockSymbol = std::optional<QString>(QStringLiteral("^N225"));
    // Removing the menu bar's symbol hands that place to a symbol still in the list, here AAPL.
    // Once the list is empty there is none to take over, and the value becomes empty.
    m_editor->removeSymbol(QStringLiteral("^N225"));
    EXPECT_EQ(m_state->menuBarStockSymbol.value(), QStringLiteral("AAPL"));
    EXPECT_EQ(symbols(), (QStringList{QStringLiteral("AAPL"), QStringLiteral("AAPL")}));
    // Both copies go with one click of a row's button.
    m_editor->findChildren<QWidget*>(QStringLiteral("symbolRow"))
        .first()
        ->findChild<QToolButton*>(QStringLiteral("remove"))
        ->click();
    EXPECT_TRUE(symbols().isEmpty());
    EXPECT_EQ(m_state->menuBarStockSymbol.value(), std::nullopt);
    EXPECT_TRUE(m_editor->findChild<QLabel*>(QStringLiteral("empty"))->isVisible());
    EXPECT_EQ(m_editor->findChild<QLabel*>(QStringLiteral("empty"))->text(),
              QStringLiteral("No symbols yet. Add some below."));
    EXPECT_EQ(count(), QStringLiteral("Now showing (0)"));

    // A symbol that is not the menu bar's leaves that one alone.
    open(QStringLiteral("AAPL,MSFT"));
    m_state->menuBarStockSymbol = std::optional<QString>(QStringLiteral("MSFT"));
    m_editor->removeSymbol(QStringLiteral("AAPL"));
    EXPECT_EQ(m_state->menuBarStockSymbol.value(), QStringLiteral("MSFT"));
}

TEST_F(StockSymbolsEditorTest, RowsShowThePresetNameOrTheSymbol) {
    // One symbol with a preset name and one without, so the second row has to fall back to the
    // symbol itself.
    open(QStringLiteral("^N225,DOGE-USD"));
    EXPECT_EQ(rowTexts("rowName"),
              (QStringList{stockPresets().value(QStringLiteral("^N225")), QStringLiteral("DOGE-USD")}));
    EXPECT_EQ(rowTexts("rowSymbol"), (QStringList{QStringLiteral("^N225"), QStringLiteral("DOGE-USD")}));
    // Names are plain text.
    open(QStringLiteral("<b>X</b>"));
    EXPECT_EQ(m_editor->findChild<QLabel*>(QStringLiteral("rowName"))->textFormat(), Qt::PlainText);
}

TEST_F(StockSymbolsEditorTest, ChipsFillRowsOfThree) {
    open();
    m_editor->resize(620, 780);
    // Lets the resize reach the layout before any positions are read.
    QCoreApplication::processEvents();
    const QList<FlexWrap*> grids = m_editor->findChildren<FlexWrap*>(QStringLiteral("chips"));
    ASSERT_EQ(grids.size(), 4);
    // Counts rows as the number of different top edges among the cells, measured from the grid so
    // that nested parents do not matter.
    const auto rowsOf = [](const FlexWrap& grid) {
        QList<int> tops;
        for (const QWidget* cell : grid.cells()) {
            const int top = cell->mapTo(&grid, QPoint(0, 0)).y();
            if (!tops.contains(top)) {
                tops.append(top);
            }
        }
        return tops.size();
    };
    // Chips divided by three, rounded up: 4 need two rows, 6 two, 4 two and 3 one.
    const QList<int> expected = {2, 2, 2, 1};  // 4 indexes, 6 stocks, 4 currencies, 3 crypto
    for (qsizetype i = 0; i < grids.size(); ++i) {
        EXPECT_EQ(rowsOf(*grids[i]), expected[i]) << i;
    }
    // The columns are equally wide whatever the names: the third cell of a row starts two thirds in.
    const FlexWrap& stocks = *grids[1];
    const int left = stocks.cells()[2]->mapTo(&stocks, QPoint(0, 0)).x();
    // Two columns and two gaps, 12 pixels together, lie before the third cell. In a grid 600 wide
    // the columns share 588, so the cell starts at 392 + 12 = 404. The tolerance of 2 allows for
    // rounding.
    EXPECT_NEAR(left, (stocks.width() - 12) * 2 / 3 + 12, 2);
}

}  // namespace

}  // namespace stock_symbols_editor_test
