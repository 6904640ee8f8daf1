#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdlib>

// Pixels within `tolerance` (summed over red, green and blue) of `color` inside an area of an image.
inline int pixelsNear(const QImage& image, const QRect& area, const QColor& color, int tolerance = 60)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green())
                    + std::abs(pixel.blue() - color.blue()) < tolerance)
                ++count;
        }
    }
    return count;
}
