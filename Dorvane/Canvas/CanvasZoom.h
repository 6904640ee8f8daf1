#pragma once

#include "CanvasCamera.h"

#include <QKeyCombination>
#include <QSizeF>
#include <QString>


// The zoom bar's four commands, also reached by Ctrl+-, Ctrl+0, Ctrl+= and Ctrl+1.
enum class ZoomCommand : int {
    zoomOut = 0,
    actualSize = 1,
    zoomIn = 2,
    zoomToFit = 3,
};

namespace CanvasZoom {

// The camera after zooming out (× 0.8), to actual size (1) or in (× 1.25), clamped to the zoom
// range, keeping the canvas point at the centre of an area of `size` where it is. At a limit the
// camera stays exactly as it was. Zoom to fit is the caller's: it needs the cards.
CanvasCamera stepped(const CanvasCamera& camera, ZoomCommand command, QSizeF size);

// The zoom as a whole percentage, halves away from zero.
long long percent(double zoom);

// The shortcut a button answers to, as QShortcut takes it.
QKeyCombination shortcut(ZoomCommand command);

QString toolTip(ZoomCommand command);
// The percentage button's name reads the zoom; the others are fixed.
QString accessibleName(ZoomCommand command, double zoom);

} // namespace CanvasZoom
