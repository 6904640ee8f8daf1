#pragma once

#include <QList>
#include <QRectF>
#include <QSize>
#include <QStringList>

class QWidget;

// The window the user works in, as far as new stickies must stay clear of it.
namespace WorkingWindow {

// The app's active ordinary window's title bar, menu bar and page header (one band across the
// window, from its frame's top to the header's bottom), in stored coordinates; none while no such
// window is active.
QList<QRectF> keepClearAreas();

// A window opened for the first time (no place of its own yet) moves, and shrinks down to
// `smallest`, to the free place nearest where it stands that covers none of the desk's windows;
// where the screen has none, one that covers none of `keepVisible` (window titles' beginnings).
void fitBesideDesk(QWidget& window, QSize smallest, const QStringList& keepVisible);

} // namespace WorkingWindow
