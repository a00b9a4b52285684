#pragma once

#include "models/feed_records.h"
#include "views/next_turn_reload.h"

#include <QList>
#include <QWidget>

class AppState;
class QLabel;
class QVBoxLayout;

// One quote of the tray window: its name, its price and its change against the previous close. Drawn,
// so that a name is always shown as the text it is.
class StockRow final : public QWidget {
    Q_OBJECT

public:
    explicit StockRow(StockQuote quote, QWidget* parent = nullptr);

    [[nodiscard]] const StockQuote& quote() const { return m_quote; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StockQuote m_quote;
};

// The quotes in the tray window, under a "Stocks" header: there only while quotes are shown and loaded.
class MenuBarStocks final : public QWidget {
    Q_OBJECT

public:
    explicit MenuBarStocks(AppState& state, QWidget* parent = nullptr);

    // Whether the section (and the divider above it) belongs in the window now.
    [[nodiscard]] static bool isWanted(const AppState& state);
    void reload();
    [[nodiscard]] QList<StockRow*> rows() const { return m_rows; }

protected:
    void changeEvent(QEvent* event) override;

private:
    AppState& m_state;
    QLabel* m_symbol;
    QLabel* m_title;
    QVBoxLayout* m_list;
    QList<StockRow*> m_rows;
};
