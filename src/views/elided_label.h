#pragma once

#include <QString>
#include <QWidget>

// One line of plain text, shortened with "…" at `mode` when wider than the widget. Its size hint is the
// whole text, so a layout gives it what room there is.
class ElidedLabel final : public QWidget {
    Q_OBJECT

public:
    ElidedLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }
    // The text as drawn at the present width.
    [[nodiscard]] QString shownText() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Qt::TextElideMode m_mode;
};
