#pragma once

#include "Screens.h"

#include <QList>
#include <QRectF>

#include <optional>

// Brings a frame (stored coordinates) back where it can be grabbed, keeping its size.
// It stays where it is while the middle of its title strip lies on some screen's visible frame
// grown by 20 points; otherwise it moves inside `target` with an 8-point margin.
QRectF keepOnScreen(const QRectF& frame, const QList<QRectF>& visibleFrames, const QRectF& target);

// Over the current screens: the target is the preferred screen, else the main one, else the first.
// Without any screen the frame is returned as it is.
QRectF keepOnScreen(const QRectF& frame, const std::optional<Screens::Screen>& preferred, const Screens& screens);
