#pragma once

#include <QColor>
#include <QImage>

#include <cmath>

// Which way a chevron ("<" or ">") in a picture of a button points, read from the pixels as a user sees
// it: the tip is the part of the ink at the middle height, the arms reach back at the top and the bottom.
// Ink is what differs clearly from the row's own ground (the pixel 3 in from the left edge, inside a hover
// plate's border), so a plate's shading does not count.
enum class Pointing { left, right, unclear };

inline Pointing chevronPointing(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const auto isInk = [&image](int x, int y) {
        const QColor ground = image.pixelColor(std::min(3, image.width() - 1), y);
        const QColor pixel = image.pixelColor(x, y);
        return std::abs(pixel.red() - ground.red()) + std::abs(pixel.green() - ground.green()) +
                   std::abs(pixel.blue() - ground.blue()) >
               90;
    };
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 6; x < image.width() - 6; ++x) {
            if (isInk(x, y)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (bottom - top < 4) {
        return Pointing::unclear;
    }
    // The mean column of the ink in a band of rows.
    const auto meanColumn = [&](int from, int to) {
        double sum = 0;
        int count = 0;
        for (int y = from; y <= to; ++y) {
            for (int x = 6; x < image.width() - 6; ++x) {
                if (isInk(x, y)) {
                    sum += x;
                    ++count;
                }
            }
        }
        return count > 0 ? sum / count : -1.0;
    };
    const int quarter = std::max(1, (bottom - top) / 4);
    const int middle = (top + bottom) / 2;
    const double tip = meanColumn(middle - quarter / 2, middle + quarter / 2);
    const double arms = (meanColumn(top, top + quarter - 1) + meanColumn(bottom - quarter + 1, bottom)) / 2;
    if (tip < 0 || std::abs(tip - arms) < 1) {
        return Pointing::unclear;
    }
    return tip > arms ? Pointing::right : Pointing::left;
}

inline const char* pointingName(Pointing pointing) {
    switch (pointing) {
        case Pointing::left:
            return "left";
        case Pointing::right:
            return "right";
        case Pointing::unclear:
            break;
    }
    return "unclear";
}
