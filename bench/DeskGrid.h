#pragma once

#include <QRectF>

#include <algorithm>

// Where the launch measurement puts sticky `index` of a given size on a screen: a grid of spots a
// little smaller than a sticky, so neighbours overlap as on a busy desk, wrapping back over the
// screen with an offset once it is full. Bottom-up, in the store's coordinates (y grows upwards).
inline QRectF deskGridFrame(int index, double width, double height, double screenWidth, double screenHeight)
{
    const double stepX = width - 40, stepY = height - 30;
    const int columns = std::max(1, int((screenWidth - width) / stepX));
    const int rows = std::max(1, int((screenHeight - height) / stepY));
    const int spot = index % (columns * rows);
    const int layer = index / (columns * rows);
    const double x = 8 + (spot % columns) * stepX + (layer * 23) % int(width - 40);
    const double y = screenHeight - 8 - height - (spot / columns) * stepY - (layer * 17) % int(height - 30);
    return {x, y, width, height};
}
