#pragma once

#include "PaperColor.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QTransform>

// The small pieces of a pad's look that are worked out rather than drawn: the paper edges under a
// collapsed pad's tab, the motion of a sheet flipped to the back or peeled off, the pulse, and the
// colours of the corner curl. Pure; the pad view draws with them.
namespace PadEffects {

// The strips under the tab of a collapsed pad, top sheet first: at most three, each 4 high.
QList<QRectF> collapsedEdges(int sheetCount, double tabWidth);

// Where a sheet is on its way to: turned about the anchor, slid and faded.
struct SheetLook {
    double rotation = 0; // degrees, clockwise on screen
    bool topLeading = false; // anchor at the sheet's top-left corner, else at its centre
    QPointF offset;
    double opacity = 1;

    bool operator==(const SheetLook&) const = default;
    // The matrix for a sheet at this rectangle (y downward).
    QTransform matrix(const QRectF& sheet) const;
    static SheetLook lerp(const SheetLook& from, const SheetLook& to, double t);
};
// Peeling wins over flipping.
SheetLook sheetLook(bool peeling, bool flipping);
// How long the move into a state takes: 500 ms into peeling, 200 ms otherwise.
int sheetMotionMs(bool peeling);

// The pulse's peak scale and its two steps: ease-out up, then a spring back.
inline constexpr double pulsePeak = 1.06;
inline constexpr int pulseUpMs = 180;
// A damped spring released from 0 towards 1 after `seconds`, with the given response (seconds)
// and damping fraction.
double spring(double seconds, double response, double damping);
// How long such a spring takes to come within a hair of rest.
int springSettleMs(double response, double damping);

// The curl's side: 52 while a drag from it lasts, 34 while the top sheet is hovered, else 24.
double curlSize(bool peeling, bool hovered);
// Two colours mixed in a perceptual space (OKLab); `amount` 0 gives `from`, 1 gives `to`.
QColor mixPerceptual(const QColor& from, const QColor& to, double amount);

} // namespace PadEffects
