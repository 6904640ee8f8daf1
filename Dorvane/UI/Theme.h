#pragma once

#include "ColorScheme.h"
#include "PaperColor.h"
#include "Store/Prefs.h"

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QPainterPath>
#include <QPalette>
#include <QString>

#include <array>
#include <optional>

class QWidget;

// The design tokens: colours that follow the appearance, fixed palettes, fonts and one motion curve.
// Token colours and fonts are built once, at first use, and shared afterwards.
namespace Theme {

// The appearance a colour is drawn in.
enum class Appearance : int {
    light = 0,
    dark = 1,
    highContrastLight = 2,
    highContrastDark = 3,
};

constexpr bool isDark(Appearance appearance)
{
    return appearance == Appearance::dark || appearance == Appearance::highContrastDark;
}

constexpr bool isHighContrast(Appearance appearance)
{
    return appearance == Appearance::highContrastLight || appearance == Appearance::highContrastDark;
}

constexpr Appearance appearance(bool dark, bool highContrast)
{
    if (highContrast)
        return dark ? Appearance::highContrastDark : Appearance::highContrastLight;
    return dark ? Appearance::dark : Appearance::light;
}

// One colour with a light and a dark variant and optional high-contrast ones, picked when drawn.
struct DynamicColor {
    QColor light;
    QColor dark;
    std::optional<QColor> highContrastLight;
    std::optional<QColor> highContrastDark;

    DynamicColor() = default;
    // A fixed colour, the same in every appearance.
    DynamicColor(const QColor& fixed) : light(fixed), dark(fixed) {}
    DynamicColor(const QColor& light, const QColor& dark, std::optional<QColor> highContrastLight = std::nullopt,
                 std::optional<QColor> highContrastDark = std::nullopt)
        : light(light), dark(dark), highContrastLight(highContrastLight), highContrastDark(highContrastDark)
    {
    }

    // A high-contrast appearance without its own variant uses the light or dark one.
    QColor resolve(Appearance appearance) const;
    bool operator==(const DynamicColor&) const = default;
};

// A colour with a normal variant and a high-contrast one, the same in light and dark.
DynamicColor highContrastColor(const QColor& normal, const QColor& highContrast);

// A packed 0xRRGGBB colour at an opacity.
QColor rgb(unsigned packed, qreal alpha = 1.0);

const DynamicColor& text();
const DynamicColor& textSecondary();
const DynamicColor& textTertiary();
const DynamicColor& hairline();
const DynamicColor& hoverFill();
const DynamicColor& controlFill();
const DynamicColor& accent();
const DynamicColor& accentSoft();
const DynamicColor& red();
const DynamicColor& orange();
const DynamicColor& green();
const DynamicColor& purple();
const DynamicColor& teal();
const DynamicColor& surface();
// Placeholders in fields: the tertiary grey reads below 3:1 on the app's fields, so they take a
// grey of their own that reads at 3:1 or more on white, the surface and a control fill on it
// (light), and on the dark surface, field and control fill (dark).
const DynamicColor& placeholderText();

// Owner avatars pick one by an index of their own modulo 5.
const std::array<QColor, 5>& avatarColors();

// The system font at a size in points (one point is one logical pixel) and weight.
QFont systemFont(qreal size, QFont::Weight weight = QFont::Normal);

// The desktop has no rounded system face, so the sticky fonts use the plain one.
const QFont& stickyFont();
const QFont& stickyTitleFont();
const QFont& bodyFont();
const QFont& chipFont();
const QFont& sectionFont();

// A cubic timing curve through (0, 0), the two control points and (1, 1).
QEasingCurve timingCurve(qreal x1, qreal y1, qreal x2, qreal y2);

struct Motion {
    QEasingCurve curve;
    int durationMs = 0;
};

// The pad view's sheet motion.
const Motion& sheetCurve();

// The colour with its alpha scaled by alpha.
QColor withAlpha(QColor color, qreal alpha);

// Same hue and alpha, saturation × 0.95, brightness × factor; an invalid colour comes back as it is.
QColor darkened(const QColor& color, qreal factor);

// The tint of a notes folder, chosen by its top-level folder's name.
const DynamicColor& folderTint(const QString& path);

// Dark when the palette's window colour is dark.
bool isDarkPalette(const QPalette& palette);
// Light or dark force the app's palette; system restores the desktop's, or takes the app's own
// light or dark one where the desktop's palette is not in the look its colour scheme prefers
// (GNOME's dark style reaches no Qt palette).
void applyAppearance(Prefs::Appearance appearance, ColorScheme::Preference desktop = ColorScheme::Preference::none);
// What "system" shows: the app's own light (false) or dark (true) palette, or none to keep the
// desktop's palette, given the desktop's preference and whether its palette is dark.
std::optional<bool> systemPalette(ColorScheme::Preference desktop, bool desktopPaletteDark);
// The appearance a widget draws in: light or dark from its palette, high contrast from the
// accessibility options.
Appearance appearanceOf(const QWidget* widget);
// The application palette of a chosen light or dark appearance.
QPalette palette(bool dark);
// WCAG contrast ratio of two opaque colours (1 to 21).
qreal contrast(const QColor& a, const QColor& b);
// A desktop palette whose placeholder text reads at 3:1 on its fields: Qt's own themes may leave
// the placeholder of their light default under a dark scheme (1.3:1 under a KDE dark scheme).
// Only the placeholder roles are set; the rest still come from the desktop.
std::optional<QPalette> legiblePlaceholders(const QPalette& desktop);

// A rounded rectangle with smoothed (continuous) corners; the radius is capped at half the shorter side.
QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius);

} // namespace Theme

// The paper (fill), edge (deeper shade) and ink (text) tones of a sticky colour; each call builds a new colour.
Theme::DynamicColor paperColor(PaperColor color);
Theme::DynamicColor edgeColor(PaperColor color);
Theme::DynamicColor inkColor(PaperColor color);
// A colour's swatch (dots, chips, the pad tab): its light paper, the same in every appearance.
QColor swatchColor(PaperColor color);
