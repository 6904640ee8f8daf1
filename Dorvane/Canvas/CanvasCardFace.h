#pragma once

#include "CanvasCamera.h"
#include "PaperColor.h"
#include "UI/Theme.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

// What one card shows: a note or a sticky, its title and preview line, and a sticky's paper.
struct CardFace {
    bool isNote = true;
    QString title;
    QString snippet;
    // A sticky's paper; none for a note.
    std::optional<PaperColor> color;
    bool operator==(const CardFace&) const = default;
};

// How a card is marked while it is drawn.
struct CardMarks {
    bool selected = false;
    // A link being dragged would land on this card.
    bool linkTarget = false;
    // The link handle on the trailing edge (a hovered note card, or the source of a link drag).
    bool handle = false;
    bool operator==(const CardMarks&) const = default;
};

// What a face's backdrop (shadow, paper, edge and a note's caption, everything under its own
// texts) depends on: faces alike in it share one backdrop.
struct CardBackdrop {
    bool isNote = true;
    std::optional<PaperColor> color;
    // The face's height at zoom 1.
    qreal height = 0;
    bool operator==(const CardBackdrop&) const = default;
};

size_t qHash(const CardBackdrop& backdrop, size_t seed = 0);

// The look of a canvas card, its link handle and the dot grid behind the cards. Everything is
// laid out in canvas points at zoom 1 and scaled as a whole by the camera's zoom.
namespace CanvasCardFace {

inline constexpr qreal width = 190;
// The height a card counts as until its face has been measured.
inline constexpr qreal unmeasuredHeight = 90;
// The handle's grab area (a circle) and its dot.
inline constexpr qreal handleSize = 28;
inline constexpr qreal handleDot = 14;

// The face's height at zoom 1: the caption of a note, the title (at most two lines) and the
// snippet (at most three), with the padding. The canvas measures cards with this.
qreal height(const CardFace& face);

// Whether a measured height replaces the stored one (none counts as 0): only a change of more
// than half a point, so a face does not keep re-laying out the canvas by rounding.
bool isNewHeight(std::optional<qreal> stored, qreal measured);

// The link handle shows on a note card while nothing is being moved, when the pointer is over
// the card or a link is being dragged out of it.
bool showsHandle(bool isNote, bool moving, bool hovered, bool linkSource);

// Paints the card with its top left corner at `topLeft` (view coordinates), scaled by `zoom`:
// shadow, paper, border, texts, the selection ring (one ring for selected, link target or
// both) and the link handle when marked.
void paint(QPainter& painter, const CardFace& face, const CardMarks& marks, QPointF topLeft, qreal zoom,
    Theme::Appearance appearance);
// The same in two parts: the backdrop, which many faces share, and the texts and marks over it.
CardBackdrop backdropOf(const CardFace& face);
void paintBackdrop(QPainter& painter, const CardBackdrop& backdrop, QPointF topLeft, qreal zoom,
    Theme::Appearance appearance);
void paintOverBackdrop(QPainter& painter, const CardFace& face, const CardMarks& marks, QPointF topLeft, qreal zoom,
    Theme::Appearance appearance);

// The handle's frame for a card's frame (in any coordinates, drawn at `zoom`): vertically
// centred, its trailing edge on the card's and then 4 points further out.
QRectF handleFrame(const QRectF& cardFrame, qreal zoom = 1);
// Whether the point falls in the handle's round grab area.
bool hitsHandle(const QRectF& cardFrame, QPointF point, qreal zoom = 1);

// "Note: <title>" or "Sticky: <title>".
QString accessibleName(const CardFace& face);
QString handleToolTip();
QString handleAccessibleName();

// The dots of a grid of `spacing` view points shifted so one falls on `phase`, inside an area
// of `size`; none when the spacing is below 8. Rows top to bottom, each left to right.
QList<QPointF> dots(QSizeF size, qreal spacing, QPointF phase);
// The canvas's dot paper: dots 20 canvas points apart that move and scale with the camera.
inline constexpr qreal gridStep = 20;
// Closer dots than this are not drawn.
inline constexpr qreal minimumSpacing = 8;
void paintGrid(QPainter& painter, QSizeF size, const CanvasCamera& camera, Theme::Appearance appearance);

// The canvas's surface with its dot paper, kept as one picture per spacing, area and look: a pan
// only copies it at another offset (drawing some 25,000 round dots takes a whole frame).
class DotPaper {
public:
    // Fills `exposed` (view coordinates) of an area of `size`.
    void paint(QPainter& painter, const QRectF& exposed, QSizeF size, const CanvasCamera& camera,
        Theme::Appearance appearance);

private:
    QImage m_image;
    qreal m_spacing = 0;
    QSizeF m_size;
    Theme::Appearance m_appearance = Theme::Appearance::light;
    qreal m_ratio = 0;
};

} // namespace CanvasCardFace
