#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

// One line of text that first shrinks its font, down to 0.6 of its size, and only then elides with "…"
// to fit its width. It asks for the width of the whole text at full size and can be squeezed to nothing.
class ShrinkingTitleLabel final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kMinimumScale = 0.6;

    explicit ShrinkingTitleLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    [[nodiscard]] const QString& text() const { return m_text; }
    // The full-size font.
    void setTitleFont(const QFont& font);

    // What is drawn at `width`: the font's pixel size and the (possibly elided) text.
    struct Fitted {
        int pixelSize = 0;
        QString text;
    };
    [[nodiscard]] Fitted fittedAt(int width) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    [[nodiscard]] QFont sized(int pixelSize) const;

    QString m_text;
    QFont m_font;
};
