#pragma once

#include <QTimer>
#include <QWidget>

// A small spinning indicator of work whose length is unknown. It turns only while it is shown.
class BusyIndicator final : public QWidget {
    Q_OBJECT

public:
    // `scale` sizes it relative to the standard 20-pixel indicator (0.6 for the inline form).
    explicit BusyIndicator(qreal scale = 1.0, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool isSpinning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static constexpr int kSpokes = 12;
    qreal m_scale;
    int m_step = 0;
    QTimer m_timer;
};
