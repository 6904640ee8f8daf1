#pragma once

#include <QList>
#include <QRectF>

#include <optional>

// Where a new window goes so it buries nothing: the place nearest `wanted` (same size, inside
// `area`) that keeps at least `gap` from every rectangle of `taken`; none when the area has no
// such place. Orientation-free: works in stored and in Qt coordinates alike.
std::optional<QRectF> nearestFreePlace(const QRectF& wanted, const QRectF& area, const QList<QRectF>& taken,
                                       double gap);
