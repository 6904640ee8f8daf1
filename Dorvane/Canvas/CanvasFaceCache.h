#pragma once

#include "UuidKey.h"
#include "Canvas/CanvasLayout.h"
#include "UI/Theme.h"

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QUuid>

class QPainter;

// Keeps each card's face as a picture at the zoom it was drawn at, so a pan only copies pictures:
// drawing thousands of faces afresh (rounded outlines, wrapped text) every frame is far too slow.
// A face is drawn again when anything it shows changes or the zoom differs; while the zoom is on
// the move, the last picture is stretched instead, and once it rests the faces are drawn sharp a
// few milliseconds' worth per frame, so a canvas full of cards never stalls a frame for long. The
// picture at the zoom before is kept too: zooming in to read and back out draws nothing again.
class CanvasFaceCache {
public:
    // Draws one face at its natural size, its frame given in the painter's (canvas) coordinates.
    using FacePainter = void (*)(QPainter&, const CanvasCard&, const QRectF& frame, const CardMarks&, Theme::Appearance);
    // Room around the frame for what the face draws outside it (the selection ring, the link
    // handle, a shadow).
    static constexpr double margin = 16;
    // The zoom counts as moving this long after it last changed.
    static constexpr int settleMs = 150;
    // How long one frame may spend drawing faces sharp again after a zoom (copying the sharp ones
    // does not count).
    static constexpr int sharpenBudgetMs = 2;

    explicit CanvasFaceCache(FacePainter paint) : m_paint(paint) {}

    // Draws the face of a card whose frame is `frame` (canvas coordinates) onto a painter without a
    // transform, the camera being `zoom` and `offset`. A change of its marks draws it again. A
    // stretched picture turns the painter's smooth pixmap transform on.
    void draw(QPainter& painter, const CanvasCard& card, const QRectF& frame, const CardMarks& marks,
              Theme::Appearance appearance, double zoom, QPointF offset);

    // Starts a frame's budget for drawing faces sharp again.
    void beginFrame();
    // Some faces of the last frame are still stretched: another frame should follow.
    bool sharpening() const { return m_sharpening; }

    // The zoom changed: pictures at other zooms may be stretched for a moment.
    void zoomChanged() { m_zoomMoved.start(); }
    bool zoomSettling() const { return m_zoomMoved.isValid() && m_zoomMoved.elapsed() < settleMs; }

    // Forgets the pictures of cards that are not in `live`, once there are many more than those.
    void keepOnly(const QList<const CanvasCard*>& live);
    void clear() { m_faces.clear(); }

private:
    struct Face {
        CanvasCard card;
        QSizeF size;
        CardMarks marks;
        Theme::Appearance appearance = Theme::Appearance::light;
        // Device pixels per canvas point.
        double scale = 0;
        QImage image;
        // The same face at the zoom it was drawn at before; none after a change of what it shows.
        QImage earlier;
        double earlierScale = 0;
    };

    QImage render(const CanvasCard& card, QSizeF size, const CardMarks& marks, Theme::Appearance appearance, double scale,
                  double deviceRatio) const;

    FacePainter m_paint;
    UuidHash<Face> m_faces;
    QElapsedTimer m_zoomMoved;
    // Time this frame has spent drawing faces.
    qint64 m_frameRenderNs = 0;
    bool m_sharpening = false;
};
