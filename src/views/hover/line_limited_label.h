#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

// The text wrapped to `width` in `font`, at most `maximumLines` lines, the last ending in "…" when text
// was left out. Line feeds break lines.
[[nodiscard]] QStringList limitedLines(const QString& text, const QFont& font, double width,
                                       int maximumLines);

// Text wrapped to the widget's width and cut to at most a number of lines, the last one ending in
// "…" when text was left out. Its height follows its width.
class LineLimitedLabel final : public QWidget {
    Q_OBJECT

public:
    LineLimitedLabel(const QString& text, const QFont& font, const QColor& color, int maximumLines,
                     double extraLineSpacing = 0, QWidget* parent = nullptr);

    [[nodiscard]] const QString& text() const { return m_text; }
    [[nodiscard]] const QFont& textFont() const { return m_font; }
    [[nodiscard]] const QColor& textColor() const { return m_color; }
    void setTextColor(const QColor& color);
    // Strikes every line through with a line of this colour.
    void setStrikeThrough(const QColor& color) { m_strikeColor = color; }
    [[nodiscard]] const std::optional<QColor>& strikeThrough() const { return m_strikeColor; }
    // The lines as drawn at `width`.
    [[nodiscard]] QStringList linesFor(double width) const;

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
    int m_maximumLines;
    double m_extraLineSpacing;
    std::optional<QColor> m_strikeColor;
};
