#include "views/style/drawn_number.h"

#include <QFont>
#include <QFontDatabase>
#include <QTransform>

namespace {

// The glyphs are taken at a large size, where hinting and rounding leave no trace, and then scaled.
constexpr int kReferencePixelSize = 1000;

QFont boldFace(const QString& family) {
    QFont font;
    if (QFontDatabase::families().contains(family)) {
        font.setFamily(family);
    }
    font.setWeight(QFont::Bold);
    font.setPixelSize(kReferencePixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

}  // namespace

QPainterPath centredNumberOutline(int number, const QString& family, double pixelSize,
                                  const QPointF& centre) {
    QPainterPath digits;
    digits.addText(0, 0, boldFace(family), QString::number(number));
    const double scale = pixelSize / kReferencePixelSize;
    const QPainterPath scaled = QTransform::fromScale(scale, scale).map(digits);
    const QRectF ink = scaled.boundingRect();
    return scaled.translated(centre - ink.center());
}
