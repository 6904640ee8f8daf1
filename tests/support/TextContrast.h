#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

// Contrast of a text as it is drawn: in a grab, the commonest colour of the text's box is its
// background, and the pixel that stands out most from it is the ink of the glyphs' cores (drawn
// at scale 2, so strokes have solid cores).
namespace TextContrast {

inline double luminance(const QColor& color)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

inline double ratio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Measure {
    QColor background;
    QColor ink;
    double ratio = 0;
};

inline Measure measure(const QImage& grab, const QRect& box)
{
    const QRect area = box.intersected(grab.rect());
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[grab.pixel(x, y) | 0xFF000000u];
    }
    Measure result;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            result.background = QColor::fromRgb(it.key());
        }
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double r = ratio(QColor::fromRgb(it.key()), result.background);
        if (r > result.ratio) {
            result.ratio = r;
            result.ink = QColor::fromRgb(it.key());
        }
    }
    return result;
}

} // namespace TextContrast
