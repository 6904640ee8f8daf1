#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

class QPainter;

// The app's symbol images by their design names ("checkmark", "pin.fill"): a glyph of the Material
// Icons font, else a freedesktop theme icon, else a drawn stand-in.
namespace Icons {

inline constexpr const char* fontPath = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

// Every symbol name in the table.
QStringList symbols();
// The font's code point for a symbol; absent for a name the table lacks.
std::optional<char32_t> glyph(QStringView symbol);
// The freedesktop icon name standing in when the font is missing; empty when none fits.
QString themeIconName(QStringView symbol);

// Loads the font once; false when it is missing.
bool fontAvailable();
// The icon font sized so a symbol sits beside text of `size` points the way the design's symbols do.
QFont font(qreal size);

// Draws a symbol centred in `box`, sized for text of `size` points.
void paint(QPainter& painter, const QRectF& box, QStringView symbol, qreal size, const QColor& color);

} // namespace Icons
