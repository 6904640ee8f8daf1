/*
 * Gives each widget size its dimensions and its text name, and finds the size again from that
 * name.
 */
#include "WidgetFamily.h"

namespace WidgetFamilies {

QSize size(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::small:
        return {170, 170};
    case WidgetFamily::medium:
        return {364, 170};
    case WidgetFamily::large:
        return {364, 382};
    }
    // Reached only by a value outside the enum; the QSize is then invalid.
    return {};
}

QString raw(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::small:
        return QStringLiteral("small");
    case WidgetFamily::medium:
        return QStringLiteral("medium");
    case WidgetFamily::large:
        return QStringLiteral("large");
    }
    return {};
}

std::optional<WidgetFamily> fromRaw(const QString& raw)
{
    for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
        // The parameter hides the function raw(), hence the qualified name. The match is
        // case-sensitive.
        if (WidgetFamilies::raw(family) == raw)
            return family;
    }
    return std::nullopt;
}

} // namespace WidgetFamilies
