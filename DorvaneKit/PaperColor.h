#pragma once

#include <QHashFunctions>
#include <QJsonValue>
#include <QString>

#include <array>
#include <optional>

// The colour of a sticky's paper. The raw value is the case name, stored as is;
// lemon is the colour wherever none is given.
enum class PaperColor {
    lemon,
    peach,
    mint,
    sky,
    lilac,
    graphite,
};

inline constexpr std::array<PaperColor, 6> allPaperColors = {
    PaperColor::lemon, PaperColor::peach, PaperColor::mint, PaperColor::sky, PaperColor::lilac, PaperColor::graphite,
};

QString rawValue(PaperColor color);
// Exact, case-sensitive raw names only.
std::optional<PaperColor> paperColorFromRaw(QStringView raw);
// The raw value with its first letter upper-cased: "Lemon", "Graphite".
QString title(PaperColor color);

// The light appearance's tones of a paper, packed 0xRRGGBB: its fill, its edge (a deeper shade)
// and its ink (text).
struct PaperTones {
    unsigned paper;
    unsigned edge;
    unsigned ink;
};
PaperTones paperTones(PaperColor color);

QJsonValue toJson(PaperColor color);
// None for anything but one of the six raw strings.
std::optional<PaperColor> paperColorFromJson(const QJsonValue& value);

inline size_t qHash(PaperColor color, size_t seed = 0)
{
    return qHash(rawValue(color), seed);
}
