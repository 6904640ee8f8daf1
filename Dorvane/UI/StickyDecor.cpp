#include "UI/StickyDecor.h"

#include "UI/StickyShadow.h"
#include "Store/Sticky.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <vector>

namespace StickyDecor {
namespace {

// A rounded rectangle stroked inside its outline, as a border is.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, double width, const QBrush& brush)
{
    const double half = width / 2;
    painter.setPen(QPen(brush, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Theme::continuousRoundedRect(rect.adjusted(half, half, -half, -half), std::max(0.0, radius - half)));
}

void strokeEdge(QPainter& painter, const QRectF& paper, bool dark)
{
    strokeInside(painter, paper, paperRadius, 0.5, QColor(0, 0, 0, 31));
    const QRectF inner = paper.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient highlight(inner.topLeft(), inner.bottomLeft());
    highlight.setColorAt(0, QColor(255, 255, 255, qRound(255 * (dark ? 0.18 : 0.55))));
    highlight.setColorAt(0.06, QColor(255, 255, 255, 0));
    strokeInside(painter, inner, paperRadius - 0.5, 1, highlight);
}

struct EdgeKey {
    QSize pixels;
    qreal ratio = 1;
    bool dark = false;
    bool operator==(const EdgeKey&) const = default;
};

// The stroked edge in pieces placed in device pixels: away from the paper's rim the image is
// transparent, so only the bands along the rim are kept and copied.
using EdgePieces = QList<std::pair<QPoint, QImage>>;

// `reach`: how far the rounded corners reach along each side.
EdgePieces rimOf(const QImage& image, qreal ratio, qreal reach)
{
    const int width = image.width();
    const int height = image.height();
    const int top = qCeil((reach + 2) * ratio);
    const int bottom = top;
    const int side = qCeil(3 * ratio);
    if (top + bottom >= height || 2 * side >= width)
        return {{QPoint(), image}};
    for (int y = top; y < height - bottom; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(row + side, row + width - side, [](QRgb pixel) { return pixel != 0; }))
            return {{QPoint(), image}};
    }
    const int middle = height - top - bottom;
    return {{QPoint(0, 0), image.copy(0, 0, width, top)}, {QPoint(0, height - bottom), image.copy(0, height - bottom, width, bottom)},
        {QPoint(0, top), image.copy(0, top, side, middle)}, {QPoint(width - side, top), image.copy(width - side, top, side, middle)}};
}

// Qt's raster engine hands the runs of thin antialiased strokes to its thread pool, which costs a
// window's first paint more than the strokes themselves. Stickies mostly share a few paper sizes:
// the edge is stroked once per size and appearance, then copied.
const EdgePieces& edgePieces(const EdgeKey& key)
{
    static std::vector<std::pair<EdgeKey, EdgePieces>> recent;
    const auto found = std::find_if(recent.begin(), recent.end(), [&](const auto& entry) { return entry.first == key; });
    if (found != recent.end()) {
        std::rotate(recent.begin(), found, found + 1);
        return recent.front().second;
    }
    QImage image(key.pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(key.ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = image.deviceIndependentSize();
    strokeEdge(painter, QRectF(QPointF(), size), key.dark);
    painter.end();
    EdgePieces pieces = rimOf(image, key.ratio, std::min(paperRadius * 1.28, std::min(size.width(), size.height()) / 2));
    for (auto& [at, piece] : pieces)
        piece.setDevicePixelRatio(key.ratio);
    constexpr size_t kept = 4;
    if (recent.size() >= kept)
        recent.pop_back();
    recent.insert(recent.begin(), {key, std::move(pieces)});
    return recent.front().second;
}

const QFont& pillFont()
{
    static const QFont font = Theme::systemFont(11.5, QFont::Medium);
    return font;
}

const QFont& keyFont()
{
    static const QFont font = [] {
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        const QFont sized = Theme::systemFont(10.5, QFont::Medium);
        mono.setPointSizeF(sized.pointSizeF() > 0 ? sized.pointSizeF() : 10.5);
        if (sized.pixelSize() > 0)
            mono.setPixelSize(sized.pixelSize());
        mono.setWeight(QFont::Medium);
        return mono;
    }();
    return font;
}

const QFont& labelFont()
{
    static const QFont font = Theme::systemFont(11, QFont::DemiBold);
    return font;
}

struct PillMetrics {
    QSizeF size;
    double textWidth = 0;
    QSizeF keySize;
};

PillMetrics pillMetrics(const QString& text, bool list)
{
    const QFontMetricsF textMetrics(pillFont());
    const QFontMetricsF keyMetrics(keyFont());
    PillMetrics m;
    m.textWidth = textMetrics.horizontalAdvance(text);
    m.keySize = QSizeF(keyMetrics.horizontalAdvance(hintKey(list)) + 10, keyMetrics.height() + 2);
    const double rowHeight = std::max(textMetrics.height(), m.keySize.height());
    m.size = QSizeF(m.textWidth + 6 + m.keySize.width() + 18, rowHeight + 8);
    return m;
}

} // namespace

bool isRinging(const Sticky& sticky)
{
    const std::optional<AlertLevel> level = sticky.level();
    const bool firedReminder = sticky.due() && sticky.stage() == AlertState::Stage::fired
        && (level == AlertLevel::stays || level == AlertLevel::alarm);
    return firedReminder || sticky.timerRang();
}

const Theme::DynamicColor& ringColor(const Sticky& sticky)
{
    if (sticky.level() == AlertLevel::alarm && !sticky.timerRang())
        return Theme::red();
    return Theme::orange();
}

void paintPaper(QPainter& painter, const QRectF& paper, PaperColor color, Theme::Appearance look)
{
    painter.fillPath(Theme::continuousRoundedRect(paper, paperRadius), paperColor(color).resolve(look));
}

void paintEdge(QPainter& painter, const QRectF& paper, Theme::Appearance look)
{
    const bool dark = Theme::isDark(look);
    const QTransform transform = painter.deviceTransform();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1;
    const QRectF pixels = transform.mapRect(paper);
    // The copy stands in for the strokes only where it lands on whole pixels at the device's scale.
    const bool aligned = transform.type() <= QTransform::TxScale && qFuzzyCompare(transform.m11(), ratio)
        && qFuzzyCompare(transform.m22(), ratio) && QRectF(pixels.toRect()) == pixels
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (!aligned || pixels.isEmpty()) {
        strokeEdge(painter, paper, dark);
        return;
    }
    for (const auto& [at, piece] : edgePieces(EdgeKey{pixels.size().toSize(), ratio, dark}))
        painter.drawImage(paper.topLeft() + QPointF(at) / ratio, piece);
}

void paintContrastBorder(QPainter& painter, const QRectF& paper, PaperColor color, Theme::Appearance look)
{
    if (!Theme::isHighContrast(look))
        return;
    QColor ink = inkColor(color).resolve(look);
    ink.setAlphaF(0.6f);
    strokeInside(painter, paper, paperRadius, 1, ink);
}

void paintRing(QPainter& painter, const QRectF& paper, const QColor& color)
{
    strokeInside(painter, paper, paperRadius, 1.5, color);
}

void paintRipple(QPainter& painter, const QRectF& paper, const QColor& color, double progress)
{
    if (progress >= 1)
        return;
    const double grow = 12 * progress;
    QColor faded = color;
    faded.setAlphaF(float(0.7 * (1 - progress)));
    painter.setPen(QPen(faded, 2.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Theme::continuousRoundedRect(paper.adjusted(-grow, -grow, grow, grow), 13 + 12 * progress));
}

void paintDropRing(QPainter& painter, const QRectF& paper, Theme::Appearance look)
{
    strokeInside(painter, paper.adjusted(-3, -3, 3, 3), 16, 2, Theme::accent().resolve(look));
}

QRectF dropLabelRect(const QRectF& paper, const QString& text)
{
    const QFontMetricsF metrics(labelFont());
    const QSizeF size(metrics.horizontalAdvance(text) + 16, metrics.height() + 4);
    return QRectF(QPointF(paper.center().x() - size.width() / 2, paper.top() - 24), size);
}

void paintDropLabel(QPainter& painter, const QRectF& paper, const QString& text, Theme::Appearance look)
{
    const QRectF box = dropLabelRect(paper, text);
    painter.fillPath(Theme::continuousRoundedRect(box, box.height() / 2), Theme::accent().resolve(look));
    painter.setFont(labelFont());
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text);
}

QString hintKey(bool list)
{
    return list ? QStringLiteral("↵") : QStringLiteral("click away");
}

QRectF hintPillRect(const QRectF& paper, const QString& text, bool list)
{
    return QRectF(QPointF(paper.left() + 6, paper.bottom() + 6), pillMetrics(text, list).size);
}

void paintHintPill(QPainter& painter, const QRectF& paper, const QString& text, bool list, Theme::Appearance look)
{
    const PillMetrics m = pillMetrics(text, list);
    const QRectF box = hintPillRect(paper, text, list);
    paintShadow(painter, box, box.height() / 2, Shadow{QColor(0, 0, 0, 64), 7, QPointF(0, 4)});
    painter.fillPath(Theme::continuousRoundedRect(box, box.height() / 2), Theme::accent().resolve(look));
    const QRectF row = box.adjusted(9, 4, -9, -4);
    painter.setPen(Qt::white);
    painter.setFont(pillFont());
    painter.drawText(QRectF(row.left(), row.top(), m.textWidth + 1, row.height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    const QRectF key(QPointF(row.left() + m.textWidth + 6, row.center().y() - m.keySize.height() / 2), m.keySize);
    painter.fillPath(Theme::continuousRoundedRect(key, 4), QColor(255, 255, 255, 56));
    painter.setFont(keyFont());
    painter.drawText(key, Qt::AlignCenter | Qt::TextSingleLine, hintKey(list));
}

} // namespace StickyDecor
