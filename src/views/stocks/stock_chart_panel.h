#pragma once

#include <QWidget>

#include <functional>

// The stock chart laid over the whole window: a dimmed backdrop whose click closes it, and the chart
// in a rounded card with a soft shadow, 60 points smaller than the window each way and at most
// 1000 × 760, centred. Clicks on the card stay with the chart.
class StockChartPanel final : public QWidget {
    Q_OBJECT

public:
    // `chart` is reparented into the card.
    StockChartPanel(QWidget* chart, std::function<void()> onClose, QWidget* parent = nullptr);

    [[nodiscard]] QWidget* card() const { return m_card; }
    [[nodiscard]] QWidget* chart() const { return m_chart; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onClose;
    QWidget* m_card;
    QWidget* m_chart;
    bool m_pressedOnBackdrop = false;
};
