#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

// The toolbar's chips are drawn as lines of runs: a text or a symbol, each in its own font and colour,
// after a gap. Texts are drawn as written (a quote's name "Smith & Sons" keeps its "&").
struct ChipRun {
    QString text;    // drawn when no symbol is given
    QString symbol;  // a symbol name, drawn as a square as high as the font's pixel size
    QFont font;
    QColor color;
    double gapBefore = 0;
};

[[nodiscard]] double runsWidth(const QList<ChipRun>& runs);
[[nodiscard]] double runsHeight(const QList<ChipRun>& runs);
// Draws the runs from `left`, each centred vertically on `centerY`.
void drawRuns(QPainter& painter, const QList<ChipRun>& runs, double left, double centerY);

// The frame every chip row shares: padding around the content and a faint rounded fill.
inline constexpr double kChipPaddingX = 8;
inline constexpr double kChipPaddingY = 3;
inline constexpr double kChipRadius = 8;
void paintChipFrame(QPainter& painter, const QRectF& rect, const QWidget* widget);
