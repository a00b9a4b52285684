#pragma once

#include "logic/stock_chart_geometry.h"
#include "models/feed_records.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class QLabel;
class QPushButton;
class QStackedWidget;
class SegmentedPicker;

// The price history of one symbol as a line or candlestick chart over a chosen period, under the
// symbol's name and latest quote. The period and the chart type are kept in "stockChartRange" and
// "stockChartType" of the preferences store, so the next chart opens the same way. The history is
// loaded when the view is made and again when the period changes; a change of type redraws only.
// The Close button and Escape run `onDismiss`.
class StockChartView final : public QWidget {
    Q_OBJECT

public:
    StockChartView(AppState& state, QString symbol, std::function<void()> onDismiss,
                   QWidget* parent = nullptr);
    ~StockChartView() override;

    // What the chart area shows.
    enum class Area {
        loading,
        failed,  // the downtrend image and the message
        noData,  // only the text
        chart,
    };

    [[nodiscard]] Area area() const;
    [[nodiscard]] const QList<StockPoint>& points() const { return m_points; }
    [[nodiscard]] std::optional<QString> errorText() const { return m_errorText; }
    [[nodiscard]] QString rangeKey() const;
    [[nodiscard]] StockChartType chartType() const;
    [[nodiscard]] const QString& symbol() const { return m_symbol; }
    // The colour of the line: green when the history ends at or above its start, red below, the
    // accent without points.
    [[nodiscard]] QColor lineColor() const;

    [[nodiscard]] SegmentedPicker& rangePicker() const { return *m_rangePicker; }
    [[nodiscard]] SegmentedPicker& typePicker() const { return *m_typePicker; }
    // The chart engine's canvas (a QChartView); nullptr before the first chart is drawn.
    [[nodiscard]] QWidget* chartCanvas() const { return m_chartCanvas; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadHistory();
    void setRangeKey(const QString& rangeKey);
    void setChartType(StockChartType type);
    void showArea();
    void updateHeader();

    AppState& m_state;
    QString m_symbol;
    std::function<void()> m_onDismiss;
    QList<StockChartRange> m_ranges;
    QList<StockPoint> m_points;
    bool m_loading = true;
    std::optional<QString> m_errorText;
    // Counts the loads begun; an answer to any but the newest is dropped.
    quint64 m_loadGeneration = 0;

    QLabel* m_price;
    QWidget* m_change;
    QLabel* m_changeArrow;
    QLabel* m_changeText;
    SegmentedPicker* m_rangePicker;
    SegmentedPicker* m_typePicker;
    QStackedWidget* m_chartArea;
    QLabel* m_failedText;
    QWidget* m_chartPage;
    QWidget* m_chartCanvas = nullptr;
    QPushButton* m_close;
};
