#pragma once

#include <QAbstractButton>
#include <QFont>

// A plain sidebar button: a symbol and a text side by side, left-aligned across the whole width, in the
// label colour of the palette it sits on (muted while disabled), with a faint fill under the pointer. A
// text wider than the sidebar wraps onto further lines, the button growing with it.
class SidebarActionButton final : public QAbstractButton {
    Q_OBJECT

public:
    SidebarActionButton(QString symbolName, QWidget* parent = nullptr);

    [[nodiscard]] const QString& symbolName() const { return m_symbol; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    [[nodiscard]] int iconSide() const;
    [[nodiscard]] double textLeft() const;

    QString m_symbol;
    bool m_hovered = false;
};
