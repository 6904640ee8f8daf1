#pragma once

#include <QList>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QStringList>

#include <functional>

class QWidget;

// The window the user works in, as far as new stickies must stay clear of it.
namespace WorkingWindow {

// The title bar, menu bar and page header of each of the app's ordinary windows on screen (one
// band across each window, from its frame's top to the header's bottom), in stored coordinates.
QList<QRectF> keepClearAreas();

// The desk cards (the Today, Resurfaced and shortcuts cards), the app's ordinary windows on
// screen, whole, and the widget program's desktop widgets, in stored coordinates: what a new window
// covers only where nothing else is free.
QList<QRectF> coverLastAreas();

// The window's frame as the window manager draws it; before it has one, its place grown by a
// title bar and a border.
QRect frameOf(const QWidget& window);

// A window opened for the first time (no place of its own yet) moves, and shrinks down to
// `smallest`, to the free place nearest where it stands that covers none of the desk's windows:
// those shown by then, mapped or not (the caller shows the desk first).
// Where the screen has none, `makeRoom` may move desk windows out of the way (true when it moved
// any) before the search is made again; failing that, the window takes the free place that covers
// none of `keepVisible` (window titles' beginnings), and stays where it is without one.
void fitBesideDesk(QWidget& window, QSize smallest, const QStringList& keepVisible,
                   const std::function<bool()>& makeRoom = {});

} // namespace WorkingWindow
