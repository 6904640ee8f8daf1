#include "Canvas/CanvasFaceCache.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>

void CanvasFaceCache::draw(QPainter& painter, const CanvasCard& card, const QRectF& frame, const CardMarks& marks,
                           Theme::Appearance appearance, double zoom, QPointF offset)
{
    // Asked once a frame: a widget answers through its screen, and a frame draws thousands of faces.
    if (m_device != painter.device()) {
        m_device = painter.device();
        m_deviceRatio = m_device->devicePixelRatioF();
    }
    paint(painter, place(card, frame, marks, appearance, zoom, offset, m_deviceRatio));
}

CanvasFaceCache::Placed CanvasFaceCache::place(const CanvasCard& card, const QRectF& frame, const CardMarks& marks,
                                               Theme::Appearance appearance, double zoom, QPointF offset, double ratio)
{
    const double scale = zoom * ratio;
    Face& face = m_faces[card.id];
    // The place is where the picture goes, not what is in it.
    const bool current = !face.image.isNull() && face.card.id == card.id && face.card.isNote == card.isNote
        && face.card.title == card.title && face.card.snippet == card.snippet && face.card.color == card.color
        && face.size == frame.size() && face.marks == marks && face.appearance == appearance;
    // Back at the zoom before: its picture is still sharp.
    if (current && face.scale != scale && face.earlierScale == scale && !face.earlier.isNull()) {
        std::swap(face.image, face.earlier);
        std::swap(face.scale, face.earlierScale);
    }
    bool stretch = current && face.scale != scale;
    if (stretch && !m_settling) {
        stretch = m_frameRenderNs >= qint64(sharpenBudgetMs) * 1'000'000;
        m_sharpening = m_sharpening || stretch;
    }
    if (!current || (face.scale != scale && !stretch)) {
        QElapsedTimer rendering;
        rendering.start();
        QImage image = render(card, frame.size(), marks, appearance, scale, ratio);
        if (current) {
            // Only the zoom moved: the picture at the last zoom is kept, for a zoom back to it.
            face.earlier = std::exchange(face.image, std::move(image));
            face.earlierScale = std::exchange(face.scale, scale);
        } else {
            face = Face{card, frame.size(), marks, appearance, scale, std::move(image), {}, 0};
        }
        m_frameRenderNs += rendering.nsecsElapsed();
    }

    const QPointF topLeft = (frame.topLeft() - QPointF(margin, margin)) * zoom + offset;
    if (face.scale == scale) {
        // On a whole device pixel, so the picture is copied as it is, sharp.
        const QPointF at(std::round(topLeft.x() * ratio) / ratio, std::round(topLeft.y() * ratio) / ratio);
        return {face.image, QRectF(at, QSizeF(face.image.size()) / ratio), false};
    }
    return {face.image, QRectF(topLeft, QSizeF(face.image.size()) * (zoom / face.scale)), true};
}

void CanvasFaceCache::paint(QPainter& painter, const Placed& placed)
{
    if (!placed.stretched) {
        painter.drawImage(placed.target.topLeft(), placed.image);
        return;
    }
    // Stretched without smoothing: a stretched picture only shows while the zoom moves or for the
    // few frames until the face is drawn sharp again, and smoothing thousands of them took most
    // of such a frame.
    painter.drawImage(placed.target, placed.image);
}

void CanvasFaceCache::beginFrame()
{
    m_frameRenderNs = 0;
    m_sharpening = false;
    m_settling = zoomSettling();
    m_device = nullptr;
}

QImage CanvasFaceCache::canvasFor(const CanvasCard& card, QSizeF size, Theme::Appearance appearance, double scale,
                                  double deviceRatio)
{
    const auto blank = [&] {
        QImage image(QSize(int(std::ceil((size.width() + 2 * margin) * scale)),
                           int(std::ceil((size.height() + 2 * margin) * scale))),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(deviceRatio);
        image.fill(Qt::transparent);
        return image;
    };
    if (!m_backdrop)
        return blank();
    const BackdropKey key{CanvasCardFace::backdropOf(card.face()), size, appearance, scale, deviceRatio};
    if (const QImage* kept = m_backdrops.object(key))
        return kept->copy();
    QImage image = blank();
    {
        QPainter painter(&image);
        const double zoom = scale / deviceRatio;
        painter.scale(zoom, zoom);
        m_backdrop(painter, key.backdrop, QPointF(margin, margin), appearance);
    }
    // The face is drawn into a copy of its own.
    m_backdrops.insert(key, new QImage(image.copy()), image.sizeInBytes());
    return image;
}

QImage CanvasFaceCache::render(const CanvasCard& card, QSizeF size, const CardMarks& marks, Theme::Appearance appearance,
                               double scale, double deviceRatio)
{
    QImage image = canvasFor(card, size, appearance, scale, deviceRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double zoom = scale / deviceRatio;
    painter.scale(zoom, zoom);
    m_paint(painter, card, QRectF(QPointF(margin, margin), size), marks, appearance);
    return image;
}

void CanvasFaceCache::keepOnly(const QList<const CanvasCard*>& live)
{
    if (m_faces.size() <= live.size() * 2 + 64)
        return;
    UuidHash<Face> kept;
    kept.reserve(live.size());
    for (const CanvasCard* card : live) {
        if (const auto it = m_faces.constFind(card->id); it != m_faces.cend())
            kept.insert(card->id, *it);
    }
    m_faces = std::move(kept);
}
