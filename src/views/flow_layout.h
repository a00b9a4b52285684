#pragma once

#include <QLayout>
#include <QList>

#include <optional>

// A layout that wraps its items into rows like words in a paragraph (guest chips, tags): each item at
// its size hint, left to right, a new row when the next one would pass the width, `spacing` between
// neighbours and between rows, rows top-aligned at the left edge. Hidden items take no place. Its size
// hint is the one-row size; its height follows the width it is given; it asks for no minimum width and
// has no margins of its own.
class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(int spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] int count() const override;
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    [[nodiscard]] int spacing() const override { return m_spacing; }
    void setSpacing(int spacing) override;

    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // The size asked for a row limit of `width` (none: one row).
    [[nodiscard]] QSize sizeFor(std::optional<int> width) const;
    [[nodiscard]] QList<QLayoutItem*> shownItems() const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
};
