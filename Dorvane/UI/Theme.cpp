/*
 * Supplies the colours, fonts, easing curves and palettes the widgets draw with. Colour tokens are
 * light and dark pairs that appearanceOf() and DynamicColor::resolve() turn into one colour at
 * paint time, from the widget's palette and the contrast option. applyAppearance() sets the
 * application palette, which in turn decides what later calls to appearanceOf() answer. Sticky
 * papers, edges and inks are derived from their packed tones with the same helpers.
 */
#include "Theme.h"

#include "AccessibilityOptions.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMutex>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace Theme {

QColor DynamicColor::resolve(Appearance appearance) const
{
    switch (appearance) {
    case Appearance::light:
        return light;
    case Appearance::dark:
        return dark;
    case Appearance::highContrastLight:
        return highContrastLight.value_or(light);
    case Appearance::highContrastDark:
        return highContrastDark.value_or(dark);
    }
    // Reached only by a value outside the enumeration, for which the light colour stands in.
    return light;
}

DynamicColor highContrastColor(const QColor& normal, const QColor& highContrast)
{
    return DynamicColor(normal, normal, highContrast, highContrast);
}

QColor rgb(unsigned packed, qreal alpha)
{
    // This QColor constructor ignores the top byte and makes the colour opaque, so the opacity
    // comes from `alpha` alone.
    QColor color(QRgb(packed & 0xFFFFFFu));
    color.setAlphaF(float(alpha));
    return color;
}

namespace {

QColor black(qreal alpha)
{
    return rgb(0x000000, alpha);
}

QColor white(qreal alpha)
{
    return rgb(0xFFFFFF, alpha);
}

// Hover and control fills share one look.
DynamicColor fillPair()
{
    return DynamicColor(black(0.05), white(0.07));
}

} // namespace

// Like the other tokens, a function-local static: it is built on the first call, and the returned
// reference stays good until the program exits. Callers may therefore keep a pointer to it, as
// ThemedLabel does.
const DynamicColor& text()
{
    static const DynamicColor color(rgb(0x1D1D1F), rgb(0xF5F5F7));
    return color;
}

const DynamicColor& textSecondary()
{
    static const DynamicColor color(rgb(0x6E6E73), rgb(0xA1A1A6), rgb(0x3A3A3C), rgb(0xD1D1D6));
    return color;
}

const DynamicColor& textTertiary()
{
    static const DynamicColor color(rgb(0xAEAEB2), rgb(0x636366), rgb(0x48484A), rgb(0xAEAEB2));
    return color;
}

const DynamicColor& placeholderText()
{
    static const DynamicColor color(rgb(0x7C7C80), rgb(0x8E8E93));
    return color;
}

const DynamicColor& hairline()
{
    static const DynamicColor color(black(0.09), white(0.10), black(0.35), white(0.40));
    return color;
}

const DynamicColor& hoverFill()
{
    static const DynamicColor color = fillPair();
    return color;
}

const DynamicColor& controlFill()
{
    static const DynamicColor color = fillPair();
    return color;
}

const DynamicColor& accent()
{
    static const DynamicColor color(rgb(0x0088FF), rgb(0x0091FF));
    return color;
}

const DynamicColor& accentSoft()
{
    static const DynamicColor color(rgb(0x0088FF, 0.13), rgb(0x0091FF, 0.22));
    return color;
}

const DynamicColor& red()
{
    static const DynamicColor color(rgb(0xFF3B30), rgb(0xFF453A));
    return color;
}

const DynamicColor& orange()
{
    static const DynamicColor color(rgb(0xFF9500), rgb(0xFF9F0A));
    return color;
}

const DynamicColor& green()
{
    static const DynamicColor color(rgb(0x34C759), rgb(0x30D158));
    return color;
}

const DynamicColor& purple()
{
    static const DynamicColor color(rgb(0xAF52DE), rgb(0xBF5AF2));
    return color;
}

const DynamicColor& teal()
{
    static const DynamicColor color(rgb(0x30B0C7), rgb(0x40C8E0));
    return color;
}

const DynamicColor& surface()
{
    static const DynamicColor color(rgb(0xF7F7F9), rgb(0x1E1E21));
    return color;
}

const std::array<QColor, 5>& avatarColors()
{
    static const std::array<QColor, 5> colors = {rgb(0x5E5CE6), rgb(0xFF375F), rgb(0x30B0C7), rgb(0xFF9F0A),
                                                 rgb(0x34C759)};
    return colors;
}

QFont systemFont(qreal size, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setWeight(weight);
    // A whole size such as 13 becomes 13 pixels. 10.5 at 96 DPI becomes 10.5 × 72 / 96 = 7.875
    // points, and pixelSize() then answers -1.
    if (size == std::floor(size)) {
        font.setPixelSize(int(size));
    } else {
        // Pixel sizes are whole numbers; a fractional size goes through points at the screen's DPI.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        font.setPointSizeF(size * 72.0 / dpi);
    }
    return font;
}

namespace {

// The two 11-point fonts differ only in weight.
QFont smallFont(QFont::Weight weight)
{
    return systemFont(11, weight);
}

} // namespace

const QFont& stickyFont()
{
    // Made on the first call and kept, so the application object must exist by then, and a later
    // change of the desktop's font does not reach it. The other named fonts work the same way.
    static const QFont font = systemFont(14);
    return font;
}

const QFont& stickyTitleFont()
{
    static const QFont font = systemFont(13, QFont::DemiBold);
    return font;
}

const QFont& bodyFont()
{
    static const QFont font = systemFont(13);
    return font;
}

const QFont& chipFont()
{
    static const QFont font = smallFont(QFont::Medium);
    return font;
}

const QFont& sectionFont()
{
    static const QFont font = smallFont(QFont::DemiBold);
    return font;
}

namespace {

QEasingCurve bezierCurve(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The segment starts at (0, 0) implicitly and must end at (1, 1) for the spline to be a valid
    // easing curve.
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

// Every copy of a spline curve copies its segments, and each sticky's animations hold one: a
// handful of curves is made once and the copies only point at it.
constexpr int sharedCurveSlots = 16;

// One slot of the table: the control points serve as the key, the spline does the work.
struct SharedCurve {
    std::array<qreal, 4> points;
    QEasingCurve curve;
};

std::vector<SharedCurve>& sharedCurves()
{
    static std::vector<SharedCurve> curves = [] {
        std::vector<SharedCurve> made;
        // Room for every slot is taken up front, so push_back() never moves an entry.
        // sharedCurveValue() reads the table without the lock and relies on that.
        made.reserve(sharedCurveSlots);
        return made;
    }();
    return curves;
}

// QEasingCurve takes a plain function pointer that cannot carry data, so the slot number is built
// into the function itself. The slot must already be filled when the function runs.
template <int slot>
qreal sharedCurveValue(qreal progress)
{
    return sharedCurves()[slot].curve.valueForProgress(progress);
}

template <int... indices>
constexpr std::array<QEasingCurve::EasingFunction, sharedCurveSlots> curveFunctions(std::integer_sequence<int, indices...>)
{
    // Expands to one function per slot, with entry i reading slot i.
    return {&sharedCurveValue<indices>...};
}

} // namespace

// Looks the four points up in the shared table, adds them if they are new, and returns a light
// curve that calls the slot's function. Slots are never freed or reordered, because curves already
// handed out still point at them.
QEasingCurve timingCurve(qreal x1, qreal y1, qreal x2, qreal y2)
{
    static constexpr auto functions = curveFunctions(std::make_integer_sequence<int, sharedCurveSlots>());
    static QMutex lock;
    // Held over both the search and the insertion, so two threads asking for the same points
    // cannot fill two slots.
    const QMutexLocker locked(&lock);
    std::vector<SharedCurve>& curves = sharedCurves();
    const std::array<qreal, 4> points{x1, y1, x2, y2};
    // Points are compared exactly; values that differ in the last bit count as another curve.
    auto found = std::find_if(curves.begin(), curves.end(), [&](const SharedCurve& shared) { return shared.points == points; });
    if (found == curves.end()) {
        // With all 16 slots taken, a new curve carries its own spline. It moves the same way but
        // is copied in full.
        if (curves.size() == sharedCurveSlots)
            return bezierCurve(x1, y1, x2, y2);
        curves.push_back({points, bezierCurve(x1, y1, x2, y2)});
        found = curves.end() - 1;
    }
    QEasingCurve curve;
    // The position in the table picks the function, so the third entry gets sharedCurveValue<2>.
    curve.setCustomType(functions[std::size_t(found - curves.begin())]);
    return curve;
}

const Motion& sheetCurve()
{
    static const Motion motion{timingCurve(0.2, 0.8, 0.2, 1.0), 450};
    return motion;
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

QColor darkened(const QColor& color, qreal factor)
{
    // An invalid colour has no components to scale, and converting it would turn it into a valid
    // one.
    if (!color.isValid())
        return color;
    const QColor hsv = color.toRgb().toHsv();
    float hue = 0, saturation = 0, brightness = 0, alpha = 0;
    hsv.getHsvF(&hue, &saturation, &brightness, &alpha);
    // A factor above 1 could push the brightness past the range fromHsvF() accepts: 0.8 × 1.5 =
    // 1.2 is held at 1. Greys have hue -1, which fromHsvF() takes back as it is.
    const float newBrightness = std::clamp(float(brightness * factor), 0.0f, 1.0f);
    return QColor::fromHsvF(hue, saturation * 0.95f, newBrightness, alpha).toRgb();
}

const DynamicColor& folderTint(const QString& path)
{
    // Empty pieces are dropped, so "/Work/Plans" and "Work//Plans" both give "Work". A path with
    // no pieces, such as "" or "/", matches no name below and gets purple. The names are
    // case-sensitive.
    const QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString top = pieces.isEmpty() ? path : pieces.first();
    if (top == QLatin1String("Personal"))
        return green();
    if (top == QLatin1String("Work"))
        return accent();
    if (top == QLatin1String("Lisbon Trip"))
        return orange();
    if (top == QLatin1String("Inbox"))
        return textTertiary();
    return purple();
}

bool isDarkPalette(const QPalette& palette)
{
    // The app's own window colours lie far to either side of the middle, at about 0.97 for light
    // and 0.12 for dark.
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

// Answers only when preference and palette disagree: a dark preference over a light palette gives
// true. Agreement or no preference gives none.
std::optional<bool> systemPalette(ColorScheme::Preference desktop, bool desktopPaletteDark)
{
    if (desktop == ColorScheme::Preference::dark && !desktopPaletteDark)
        return true;
    if (desktop == ColorScheme::Preference::light && desktopPaletteDark)
        return false;
    return std::nullopt;
}

void applyAppearance(Prefs::Appearance appearance, ColorScheme::Preference desktop)
{
    switch (appearance) {
    case Prefs::Appearance::light:
        QApplication::setPalette(palette(false));
        break;
    case Prefs::Appearance::dark:
        QApplication::setPalette(palette(true));
        break;
    case Prefs::Appearance::system: {
        // An empty palette resolves every role from the desktop's own.
        QApplication::setPalette(QPalette());
        // The palette is read after the reset above; before it, a light or dark palette forced
        // earlier would be taken for the desktop's. Placeholders are only looked at when the
        // desktop's palette stays, since the app's own palettes bring their own placeholder
        // colour.
        if (const std::optional<bool> own = systemPalette(desktop, isDarkPalette(QGuiApplication::palette())))
            QApplication::setPalette(palette(*own));
        else if (const std::optional<QPalette> legible = legiblePlaceholders(QGuiApplication::palette()))
            QApplication::setPalette(*legible);
        break;
    }
    }
}

Appearance appearanceOf(const QWidget* widget)
{
    // Without a widget the application palette decides. A widget with its own palette is judged by
    // that one, so it can differ from the rest of the app.
    const bool dark = widget ? isDarkPalette(widget->palette()) : isDarkPalette(QGuiApplication::palette());
    return appearance(dark, AccessibilityOptions::shared().increaseContrast());
}

QPalette palette(bool dark)
{
    // Only the two normal looks are used here. Increased contrast reaches widgets through the
    // tokens they resolve, not through this palette.
    const Appearance look = dark ? Appearance::dark : Appearance::light;
    const QColor window = surface().resolve(look);
    const QColor ink = text().resolve(look);
    const QColor base = dark ? rgb(0x2A2A2D) : rgb(0xFFFFFF);
    const QColor button = dark ? rgb(0x3A3A3D) : rgb(0xFFFFFF);
    // The arguments are window text, button, light, dark, mid, text, bright text, base and window,
    // in that order.
    QPalette result(ink, button, button.lighter(130), button.darker(130), button.darker(115), ink, ink, base, window);
    result.setColor(QPalette::Highlight, accent().resolve(look));
    result.setColor(QPalette::HighlightedText, rgb(0xFFFFFF));
    result.setColor(QPalette::PlaceholderText, placeholderText().resolve(look));
    result.setColor(QPalette::Link, accent().resolve(look));
    result.setColor(QPalette::ToolTipBase, base);
    result.setColor(QPalette::ToolTipText, ink);
    result.setColor(QPalette::AlternateBase, window);
    const QColor disabled = textTertiary().resolve(look);
    // The constructor gave the disabled group the normal ink too, so these roles are overwritten
    // afterwards.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        result.setColor(QPalette::Disabled, role, disabled);
    return result;
}

// Black on white gives 1.05 / 0.05 = 21 and two equal colours give 1, whichever comes first. Alpha
// is ignored, so a translucent colour has to be laid over its background first.
qreal contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        // Undoes the sRGB transfer curve, since luminance is a weighted sum of linear light.
        const auto channel = [](float v) { return v <= 0.04045f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        const QColor rgb = c.toRgb();
        return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
    };
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::optional<QPalette> legiblePlaceholders(const QPalette& desktop)
{
    QPalette result;
    bool changed = false;
    // The disabled group is not checked and keeps the desktop's placeholder.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const QColor base = desktop.color(group, QPalette::Base);
        const QColor text = desktop.color(group, QPalette::Text);
        const QColor shown = desktop.color(group, QPalette::PlaceholderText);
        // The colour as it appears on the field: black at alpha 0.5 over white becomes a mid grey
        // of 0.5.
        const auto over = [&](const QColor& c) {
            const qreal a = c.alphaF();
            return QColor::fromRgbF(float(c.redF() * a + base.redF() * (1 - a)), float(c.greenF() * a + base.greenF() * (1 - a)),
                float(c.blueF() * a + base.blueF() * (1 - a)));
        };
        // Below 3:1 a replacement is made for 3.5:1, a margin that keeps rounding from bringing it
        // back under the limit.
        if (contrast(over(shown), base) >= 3.0)
            continue;
        // The text colour, faded towards the field as far as 3.5:1 allows.
        qreal strength = 0.5;
        // Black text on white stops at once, as half strength already gives about 4:1. If the
        // target is never met, the loop ends at the full text colour; the min() below catches a
        // sum of steps that lands slightly above 1.
        while (strength < 1.0 && contrast(over(withAlpha(text, strength)), base) < 3.5)
            strength += 0.05;
        result.setColor(group, QPalette::PlaceholderText, over(withAlpha(text, std::min(strength, 1.0))));
        changed = true;
    }
    // Tells applyAppearance() to leave the desktop's palette untouched.
    if (!changed)
        return std::nullopt;
    return result;
}

QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    const qreal half = std::min(rect.width(), rect.height()) / 2;
    // A rectangle with a negative side would make `half` negative; the inner max keeps the clamp's
    // bounds in order.
    const qreal r = std::clamp(radius, 0.0, std::max(half, 0.0));
    // Besides drawing square corners, this keeps the division by `extent` below away from zero.
    if (r <= 0) {
        path.addRect(rect);
        return path;
    }
    // Each corner starts further along the edge than a circular one and eases into the bend; its
    // middle meets the circle of radius r. When the corner has no room to spread it is circular.
    const qreal extent = std::min(r * 1.28, half);
    // Solved from the cubic's midpoint, which lies (extent + 3c) / 8 from both edges and must
    // equal r(1 - √½). For r = 10 with room to spread, extent is 12.8, pull about 0.723 and c
    // about 3.54, so the midpoint is 2.93 in. When extent equals r, pull is 0.552, the usual value
    // for a circular arc.
    const qreal pull = (0.5 - (1 - M_SQRT1_2) * r / extent) / 0.375;
    const qreal c = extent * (1 - pull); // distance of the control points from the corner
    const qreal x0 = rect.left(), y0 = rect.top(), x1 = rect.right(), y1 = rect.bottom();
    path.moveTo(x0 + extent, y0);
    path.lineTo(x1 - extent, y0);
    path.cubicTo(x1 - c, y0, x1, y0 + c, x1, y0 + extent);
    path.lineTo(x1, y1 - extent);
    path.cubicTo(x1, y1 - c, x1 - c, y1, x1 - extent, y1);
    path.lineTo(x0 + extent, y1);
    path.cubicTo(x0 + c, y1, x0, y1 - c, x0, y1 - extent);
    path.lineTo(x0, y0 + extent);
    path.cubicTo(x0, y0 + c, x0 + c, y0, x0 + extent, y0);
    path.closeSubpath();
    return path;
}

} // namespace Theme

namespace {

// Light papers darken for the dark appearance; graphite is the same everywhere.
Theme::DynamicColor paperTone(PaperColor color, unsigned packed)
{
    // The packed tone is the light variant, and the dark one is computed from it. Neither gets a
    // high-contrast variant, so resolve() falls back to these two.
    const QColor light = Theme::rgb(packed);
    if (color == PaperColor::graphite)
        return Theme::DynamicColor(light);
    return Theme::DynamicColor(light, Theme::darkened(light, 0.9));
}

} // namespace

Theme::DynamicColor paperColor(PaperColor color)
{
    return paperTone(color, paperTones(color).paper);
}

QColor swatchColor(PaperColor color)
{
    return Theme::rgb(paperTones(color).paper);
}

Theme::DynamicColor edgeColor(PaperColor color)
{
    return paperTone(color, paperTones(color).edge);
}

Theme::DynamicColor inkColor(PaperColor color)
{
    // Papers stay light even when darkened, so their ink is the same in light and dark. High
    // contrast takes white on graphite and near-black on the others.
    const QColor highContrast = color == PaperColor::graphite ? Theme::rgb(0xFFFFFF) : Theme::rgb(0x111111);
    return Theme::highContrastColor(Theme::rgb(paperTones(color).ink), highContrast);
}
