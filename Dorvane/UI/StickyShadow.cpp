/*
 * Paints soft shadows under a rounded paper by drawing its shape into an alpha mask, blurring the
 * mask and tinting it with the shadow's colour. StickyShadow::paint takes three shadows from
 * layers() and hands each to paintShadow, which reuses a cached image or has renderShadow make
 * one. The cache is a static inside paintShadow, so its callers share it.
 */
#include "StickyShadow.h"

#include "Theme.h"

#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Three box blurs in a row approximate a Gaussian of standard deviation sigma.
std::array<int, 3> boxSizes(qreal sigma)
{
    constexpr int n = 3;
    // The widths are odd so that each box has a centre pixel, and m of the three take the smaller
    // one to bring the combined variance close to sigma squared. Sigma 12 gives an ideal of about
    // 24.02: lower drops from 24 to 23, upper is 25, mIdeal is 1.5 and m is 2, so the boxes are
    // 23, 23 and 25.
    const qreal ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const qreal mIdeal = (12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4.0 * lower - 4);
    const int m = int(std::lround(mIdeal));
    std::array<int, 3> sizes{};
    for (int i = 0; i < n; ++i)
        sizes[i] = i < m ? lower : upper;
    return sizes;
}

// One running-sum box blur along rows (step 1) or columns (step = stride) of an alpha plane.
void boxBlur(std::vector<float>& plane, std::vector<float>& scratch, int width, int height, int radius, bool rows)
{
    if (radius <= 0)
        return;
    const int lines = rows ? height : width;
    const int length = rows ? width : height;
    const int step = rows ? 1 : width;
    const float scale = 1.0f / float(2 * radius + 1);
    scratch.resize(size_t(length));
    for (int line = 0; line < lines; ++line) {
        const int start = rows ? line * width : line;
        // Holds the window from i - radius to i + radius. Pixels past an end count as zero while
        // the divisor stays the full width, so the blur fades out at the borders.
        float sum = 0;
        for (int i = 0; i <= radius && i < length; ++i)
            sum += plane[size_t(start + i * step)];
        for (int i = 0; i < length; ++i) {
            // Results wait in scratch because the drop step still needs the unblurred values
            // behind i.
            scratch[size_t(i)] = sum * scale;
            const int add = i + radius + 1;
            const int drop = i - radius;
            if (add < length)
                sum += plane[size_t(start + add * step)];
            if (drop >= 0)
                sum -= plane[size_t(start + drop * step)];
        }
        for (int i = 0; i < length; ++i)
            plane[size_t(start + i * step)] = scratch[size_t(i)];
    }
}

// The image exceeds the paper by the margin on each side and is measured in device pixels: a paper
// 200 wide with margin 27 at ratio 2 gives (200 + 54) * 2 = 508.
QImage renderShadow(QSizeF size, qreal cornerRadius, const Shadow& shadow, qreal dpr, int margin)
{
    const int width = int(std::ceil((size.width() + 2 * margin) * dpr));
    const int height = int(std::ceil((size.height() + 2 * margin) * dpr));
    QImage mask(width, height, QImage::Format_Alpha8);
    mask.fill(0);
    {
        // The painter must end with this block, before the mask's pixels are read.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(dpr, dpr);
        painter.fillPath(Theme::continuousRoundedRect(QRectF(QPointF(margin, margin), size), cornerRadius), Qt::black);
    }
    std::vector<float> plane(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < width; ++x)
            plane[size_t(y * width + x)] = float(line[x]);
    }
    const qreal sigma = shadow.radius / 2 * dpr;
    if (sigma >= 0.5) {
        std::vector<float> scratch;
        for (int box : boxSizes(sigma)) {
            boxBlur(plane, scratch, width, height, (box - 1) / 2, true);
            boxBlur(plane, scratch, width, height, (box - 1) / 2, false);
        }
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    const QRgb rgba = shadow.color.rgba();
    const float alpha = float(qAlpha(rgba)) / 255.0f;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int a = std::clamp(int(std::lround(plane[size_t(y * width + x)] * alpha)), 0, 255);
            line[x] = qPremultiply(qRgba(qRed(rgba), qGreen(rgba), qBlue(rgba), a));
        }
    }
    image.setDevicePixelRatio(dpr);
    return image;
}

// Whole numbers keep tiny floating-point differences from missing the cache. The offset is left
// out because it only moves the finished image, and the margin because it follows from the radius.
struct CacheKey {
    int width, height, corner, radius, dpr; // in 1/64 units
    QRgb color;
    bool operator==(const CacheKey&) const = default;
};

size_t qHash(const CacheKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.width, key.height, key.corner, key.radius, key.dpr, key.color);
}

int sixtyFourths(qreal value)
{
    return int(std::lround(value * 64));
}

} // namespace

void paintShadow(QPainter& painter, const QRectF& rect, qreal cornerRadius, const Shadow& shadow)
{
    if (rect.isEmpty() || shadow.color.alpha() == 0)
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int margin = int(std::ceil(shadow.radius * 1.5)) + 1; // three standard deviations
    const CacheKey key{sixtyFourths(rect.width()), sixtyFourths(rect.height()), sixtyFourths(cornerRadius),
                       sixtyFourths(shadow.radius), sixtyFourths(dpr), shadow.color.rgba()};
    // Painting runs on the main thread only; a handful of sizes are live at a time.
    static QHash<CacheKey, QImage> cache;
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        // A full cache is emptied whole; the iterator this invalidates is replaced by the insert
        // below.
        if (cache.size() >= 48)
            cache.clear();
        it = cache.insert(key, renderShadow(rect.size(), cornerRadius, shadow, dpr, margin));
    }
    // The image begins one margin outside the paper: for a paper at the origin, offset (0, 14) and
    // margin 27 place it at (-27, -13).
    painter.drawImage(rect.topLeft() + shadow.offset - QPointF(margin, margin), it.value());
}

// Lifting changes the main layer alone. At ratio 1 the contact layer's sigma is 0.125, under the
// 0.5 that renderShadow needs to blur, so it stays a sharp edge.
std::array<Shadow, 3> StickyShadow::layers() const
{
    const Shadow contact{Theme::rgb(0x000000, 0.12), 0.25, QPointF(0, 0)};
    const Shadow main = lifted ? Shadow{Theme::rgb(0x000000, 0.28), 24, QPointF(0, 22)}
                               : Shadow{Theme::rgb(0x000000, 0.20), 17, QPointF(0, 14)};
    const Shadow ambient{Theme::rgb(0x000000, 0.08), 4, QPointF(0, 3)};
    return {contact, main, ambient};
}

void StickyShadow::paint(QPainter& painter, const QRectF& paper, qreal cornerRadius) const
{
    // The last one applied lies lowest.
    const auto all = layers();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        paintShadow(painter, paper, cornerRadius, *it);
}
