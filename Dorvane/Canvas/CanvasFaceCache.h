#pragma once

#include "UuidKey.h"
#include "Canvas/CanvasLayout.h"
#include "UI/Theme.h"

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QUuid>

class QPaintDevice;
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
    // Draws a backdrop (`CanvasCardFace::paintBackdrop`) with its top left corner at a point.
    using BackdropPainter = void (*)(QPainter&, const CardBackdrop&, QPointF topLeft, Theme::Appearance);
    // Room around the frame for what the face draws outside it (the selection ring, the link
    // handle, a shadow).
    static constexpr double margin = 16;
    // The zoom counts as moving this long after it last changed.
    static constexpr int settleMs = 150;
    // How long one frame may spend drawing faces sharp again after a zoom (copying the sharp ones
    // does not count): some 2,000 faces in 15 frames or so, each well within 8 ms.
    static constexpr int sharpenBudgetMs = 2;

    // With a backdrop painter, `paint` draws only what lies over the backdrop, and each backdrop is
    // drawn once per size and zoom and copied under the faces that share it: drawing the shadow,
    // the rounded paper and the caption took more than half of drawing a face.
    explicit CanvasFaceCache(FacePainter paint, BackdropPainter backdrop = nullptr)
        : m_paint(paint)
        , m_backdrop(backdrop)
    {
    }

    // Draws the face of a card whose frame is `frame` (canvas coordinates) onto a painter without a
    // transform, the camera being `zoom` and `offset`. A change of its marks draws it again.
    void draw(QPainter& painter, const CanvasCard& card, const QRectF& frame, const CardMarks& marks,
              Theme::Appearance appearance, double zoom, QPointF offset);

    // Where one face's picture goes in a frame, and how.
    struct Placed {
        QImage image;
        // In the painter's coordinates: where it is copied as it is, on whole device pixels, or
        // the rectangle it is stretched over.
        QRectF target;
        bool stretched = false;
        bool operator==(const Placed& other) const
        {
            return image.cacheKey() == other.image.cacheKey() && target == other.target && stretched == other.stretched;
        }
    };
    // What `draw` does, in two steps: the picture, drawn again or sharpened as needed, for a
    // device of `deviceRatio` pixels per point, and then its drawing.
    Placed place(const CanvasCard& card, const QRectF& frame, const CardMarks& marks, Theme::Appearance appearance,
                 double zoom, QPointF offset, double deviceRatio);
    static void paint(QPainter& painter, const Placed& placed);

    // Starts a frame: its budget for drawing faces sharp again, and whether the zoom still moves.
    void beginFrame();
    // Some faces of the last frame are still stretched: another frame should follow.
    bool sharpening() const { return m_sharpening; }

    // The zoom changed: pictures at other zooms may be stretched for a moment.
    void zoomChanged() { m_zoomMoved.start(); }
    bool zoomSettling() const { return m_zoomMoved.isValid() && m_zoomMoved.elapsed() < settleMs; }

    // Forgets the pictures of cards that are not in `live`, once there are many more than those.
    void keepOnly(const QList<const CanvasCard*>& live);
    void clear()
    {
        m_faces.clear();
        m_backdrops.clear();
    }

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

    // A backdrop's picture, with the room and the size of the faces drawn over it.
    struct BackdropKey {
        CardBackdrop backdrop;
        QSizeF size;
        Theme::Appearance appearance = Theme::Appearance::light;
        double scale = 0;
        double deviceRatio = 0;
        bool operator==(const BackdropKey&) const = default;
    };
    friend size_t qHash(const BackdropKey& key, size_t seed = 0)
    {
        return qHashMulti(seed, key.backdrop, key.size.width(), key.size.height(), int(key.appearance), key.scale,
                          key.deviceRatio);
    }

    QImage render(const CanvasCard& card, QSizeF size, const CardMarks& marks, Theme::Appearance appearance, double scale,
                  double deviceRatio);
    // An empty picture for a face of `size`, or its backdrop when there is a backdrop painter.
    QImage canvasFor(const CanvasCard& card, QSizeF size, Theme::Appearance appearance, double scale, double deviceRatio);

    FacePainter m_paint;
    BackdropPainter m_backdrop;
    // A few sizes of card and a few papers at the zoom or two in use: a handful of pictures.
    QCache<BackdropKey, QImage> m_backdrops{32 * 1024 * 1024};
    UuidHash<Face> m_faces;
    QElapsedTimer m_zoomMoved;
    // Time this frame has spent drawing faces.
    qint64 m_frameRenderNs = 0;
    bool m_sharpening = false;
    // Whether the zoom was moving when the frame began.
    bool m_settling = false;
    // The frame's device and its pixels per point.
    const QPaintDevice* m_device = nullptr;
    double m_deviceRatio = 1;
};
