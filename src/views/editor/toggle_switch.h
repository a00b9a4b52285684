#pragma once

#include <QAbstractButton>
#include <QColor>

// A small on/off switch: a capsule track in the tint while on, in a muted grey while off, with a white
// knob at the end that stands for its state. Checkable; `toggled` reports a change by the user.
class ToggleSwitch final : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToggleSwitch(const QColor& tint, QWidget* parent = nullptr);

    [[nodiscard]] const QColor& tint() const { return m_tint; }
    [[nodiscard]] QSize sizeHint() const override { return {36, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_tint;
};
