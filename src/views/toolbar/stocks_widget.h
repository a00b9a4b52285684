#pragma once

#include "models/feed_records.h"
#include "views/toolbar/chip_runs.h"

#include <QList>
#include <QWidget>

#include <functional>

// The toolbar's row of stock chips: each quote's name and its change from the previous close (or its
// price). It asks for the width of its first five chips and can be squeezed to nothing: at each width it
// shows the most chips, five down to one, whose row fits, and none when not even one does. A click on a
// chip hands its symbol on.
class StocksWidget final : public QWidget {
    Q_OBJECT

public:
    explicit StocksWidget(std::function<void(const QString& symbol)> onChoose, QWidget* parent = nullptr);

    // The quotes in the state's order at the text scale; those without a price are skipped.
    void setQuotes(const QList<StockQuote>& quotes, double fontScale);
    // The interface language changed: prices and the help text are written anew.
    void retranslate();
    [[nodiscard]] bool isEmpty() const { return m_quotes.isEmpty(); }
    [[nodiscard]] int shownChipCount() const { return m_shown; }
    // Where the shown chip `index` lies in the widget.
    [[nodiscard]] QRectF chipRect(int index) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] QList<ChipRun> chipRuns(const StockQuote& quote) const;
    [[nodiscard]] QList<double> chipWidths() const;
    [[nodiscard]] double rowWidth(int count) const;
    [[nodiscard]] int chipAt(const QPointF& point) const;
    void fitToWidth();

    std::function<void(const QString&)> m_onChoose;
    QList<StockQuote> m_quotes;  // at most five, each with a value
    double m_fontScale = 1;
    int m_shown = 0;
    int m_pressed = -1;
};
