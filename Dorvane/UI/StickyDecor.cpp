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

// One stroked piece of the edge: the strokes of the whole paper, shifted so that `piece` (device
// pixels from the paper's top left) is all the image holds. The rasterizer only visits the piece.
QImage strokePiece(QSize pixels, qreal ratio, bool dark, const QRect& piece)
{
    QImage image(piece.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-QPointF(piece.topLeft()) / ratio);
    strokeEdge(painter, QRectF(QPointF(), QSizeF(pixels) / ratio), dark);
    return image;
}

} // namespace

EdgeCache::EdgeCache(qsizetype budget) : m_budget(budget) {}

EdgeCache& EdgeCache::shared()
{
    static EdgeCache cache;
    return cache;
}

// Qt's raster engine hands the runs of thin antialiased strokes to its thread pool, which costs a
// window's first paint more than the strokes themselves. Stickies mostly share a few paper sizes:
// the edge is stroked once per size and appearance, then copied. Only the rim is ever stroked, and
// where a side's pixels repeat (along the top and bottom, and down the sides below the highlight's
// fade) one line of them is kept and stretched: a paper that changes size every frame (a resize, an
// animation, a sticky growing with its text) never makes an image of its whole area.
const QList<EdgeCache::Piece>& EdgeCache::pieces(QSize pixels, qreal ratio, bool dark)
{
    const auto found = std::find_if(m_recent.begin(), m_recent.end(),
        [&](const Entry& entry) { return entry.pixels == pixels && entry.ratio == ratio && entry.dark == dark; });
    if (found != m_recent.end()) {
        std::rotate(m_recent.begin(), found, found + 1);
        return m_recent.front().pieces;
    }
    Entry entry{pixels, ratio, dark, {}, 0};
    const auto stroke = [&](const QRect& piece) {
        QImage image = strokePiece(pixels, ratio, dark, piece);
        m_largestImage = std::max(m_largestImage, image.sizeInBytes());
        return image;
    };
    const auto keep = [&](const QRect& at, QImage image) {
        image.setDevicePixelRatio(ratio);
        entry.bytes += image.sizeInBytes();
        entry.pieces.append({at, std::move(image)});
    };
    const QSizeF size = QSizeF(pixels) / ratio;
    // How far the rounded corners reach along each side, with the strokes' width and their blur.
    const qreal reach = std::min(paperRadius * 1.28, std::min(size.width(), size.height()) / 2);
    const int corner = qCeil((reach + 2) * ratio);
    const int side = qCeil(3 * ratio);
    const int width = pixels.width();
    const int height = pixels.height();
    if (width <= 2 * corner || height <= 2 * corner) {
        // No wider or taller than two corners: all of it is rim.
        keep(QRect(QPoint(), pixels), stroke(QRect(QPoint(), pixels)));
    } else {
        const int across = width - 2 * corner;
        const int down = height - 2 * corner;
        for (const int top : {0, height - corner}) {
            const QImage band = stroke(QRect(0, top, width, corner));
            keep(QRect(0, top, corner, corner), band.copy(0, 0, corner, corner));
            keep(QRect(width - corner, top, corner, corner), band.copy(width - corner, 0, corner, corner));
            const int y = top ? corner - side : 0;
            keep(QRect(corner, top + y, across, side), band.copy(corner, y, 1, side));
        }
        // The highlight fades out 6 % of the way down (a little more for the gradient's rounding).
        const int fade = std::clamp(qCeil((0.5 + 0.065 * (size.height() - 1)) * ratio) + 2 - corner, 1, down);
        for (const int left : {0, width - side}) {
            const QImage strip = stroke(QRect(left, corner, side, fade));
            keep(QRect(left, corner, side, fade), strip);
            if (fade < down)
                keep(QRect(left, corner + fade, side, down - fade), strip.copy(0, fade - 1, side, 1));
        }
    }
    ++m_stroked;
    m_bytes += entry.bytes;
    m_recent.insert(m_recent.begin(), std::move(entry));
    // The newest paper stays, whatever its size: it is about to be drawn.
    while (m_recent.size() > 1 && m_bytes > m_budget) {
        m_bytes -= m_recent.back().bytes;
        m_recent.pop_back();
    }
    return m_recent.front().pieces;
}

namespace {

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

void paintEdge(QPainter& painter, const QRectF& paper, Theme::Appearance look, EdgeCache& cache)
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
    // A piece of one line is stretched over the run it repeats along.
    for (const EdgeCache::Piece& piece : cache.pieces(pixels.size().toSize(), ratio, dark))
        painter.drawImage(QRectF(paper.topLeft() + QPointF(piece.at.topLeft()) / ratio, QSizeF(piece.at.size()) / ratio), piece.image);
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
