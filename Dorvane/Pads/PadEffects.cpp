/*
 * Works out the numbers behind a pad's look and keeps no state, so a result depends on the
 * arguments alone. For a moving sheet, sheetLook picks the end state, sheetMotionMs the duration,
 * and lerp with matrix turn a moment in between into a transform. spring and springSettleMs
 * describe one curve and need the same response and damping. Colours are converted to OKLab,
 * blended there and converted back.
 */
#include "Pads/PadEffects.h"

#include <algorithm>
#include <cmath>

namespace PadEffects {

QList<QRectF> collapsedEdges(int sheetCount, double tabWidth)
{
    QList<QRectF> edges;
    for (int i = 0; i < std::min(sheetCount, 3); ++i) {
        // Tops lie 3 apart and strips are 4 high, so neighbours overlap by 1. Two sheets under a
        // tab 200 wide give (5, 29, 190, 4) and (11, 32, 178, 4).
        const double inset = 5 + 6 * i;
        edges.append(QRectF(inset, 29 + 3 * i, std::max(0.0, tabWidth - 2 * inset), 4));
    }
    return edges;
}

QTransform SheetLook::matrix(const QRectF& sheet) const
{
    const QPointF anchor = topLeading ? sheet.topLeft() : sheet.center();
    QTransform m;
    // QTransform applies the last call first: a point is moved by minus the anchor, turned, moved
    // back, then slid. Were the offset called last, the slide would be turned too.
    m.translate(offset.x(), offset.y());
    m.translate(anchor.x(), anchor.y());
    m.rotate(rotation);
    m.translate(-anchor.x(), -anchor.y());
    return m;
}

SheetLook SheetLook::lerp(const SheetLook& from, const SheetLook& to, double t)
{
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    // The anchor of whichever end is turned; a plain sheet has none of its own.
    const bool topLeading = to.rotation != 0 ? to.topLeading : from.topLeading;
    return {mix(from.rotation, to.rotation), topLeading,
        QPointF(mix(from.offset.x(), to.offset.x()), mix(from.offset.y(), to.offset.y())), mix(from.opacity, to.opacity)};
}

SheetLook sheetLook(bool peeling, bool flipping)
{
    if (peeling)
        return {18, true, QPointF(40, 140), 0};
    if (flipping)
        return {7, false, QPointF(26, -18), 0};
    return {};
}

int sheetMotionMs(bool peeling)
{
    return peeling ? 500 : 200;
}

double spring(double seconds, double response, double damping)
{
    constexpr double pi = 3.14159265358979323846;
    if (seconds <= 0)
        return 0;
    const double omega = 2 * pi / response;
    const double decay = damping * omega;
    // Damping must stay below 1: at 1 this is 0 and divides below, above 1 the root is not a
    // number.
    const double ringing = omega * std::sqrt(1 - damping * damping);
    return 1 - std::exp(-decay * seconds) * (std::cos(ringing * seconds) + decay / ringing * std::sin(ringing * seconds));
}

int springSettleMs(double response, double damping)
{
    constexpr double pi = 3.14159265358979323846;
    // Down to a thousandth of the swing.
    const double decay = damping * 2 * pi / response;
    // Solves exp(-decay * t) = 1/1000. Response 0.5 and damping 0.5 give a decay of 6.283, so
    // 1099.4 ms, rounded up to 1100.
    return int(std::ceil(1000 * std::log(1000.0) / decay));
}

double curlSize(bool peeling, bool hovered)
{
    return peeling ? 52 : hovered ? 34 : 24;
}

namespace {

double toLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double toGamma(double c)
{
    // A mix made in OKLab can fall outside sRGB; the clamp also keeps negative values away from
    // pow.
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

struct Lab {
    double l, a, b;
};

Lab toOklab(const QColor& color)
{
    const double r = toLinear(color.redF()), g = toLinear(color.greenF()), b = toLinear(color.blueF());
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s, 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
        0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

QColor fromOklab(const Lab& lab, double alpha)
{
    // Cubing undoes the cube roots of toOklab; the matrices of the two functions are inverses and
    // have to change together.
    const double l = std::pow(lab.l + 0.3963377774 * lab.a + 0.2158037573 * lab.b, 3);
    const double m = std::pow(lab.l - 0.1055613458 * lab.a - 0.0638541728 * lab.b, 3);
    const double s = std::pow(lab.l - 0.0894841775 * lab.a - 1.2914855480 * lab.b, 3);
    const double r = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
    const double g = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
    const double b = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
    return QColor::fromRgbF(float(toGamma(r)), float(toGamma(g)), float(toGamma(b)), float(alpha));
}

} // namespace

QColor mixPerceptual(const QColor& from, const QColor& to, double amount)
{
    const Lab a = toOklab(from.toRgb());
    const Lab b = toOklab(to.toRgb());
    const auto mix = [amount](double x, double y) { return x + (y - x) * amount; };
    // Alpha is blended apart from the colour. Halfway from black to white, lightness 0.5 cubes to
    // 0.125 linear and comes out as a grey of about 0.39.
    return fromOklab({mix(a.l, b.l), mix(a.a, b.a), mix(a.b, b.b)}, mix(from.alphaF(), to.alphaF()));
}

} // namespace PadEffects
