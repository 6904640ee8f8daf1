#pragma once

#include <QSize>
#include <QString>

#include <optional>

// The sizes a widget comes in. The desktop has no sizes of its own to follow; these are the
// common small square, the wide medium and the tall large of desktop widgets.
enum class WidgetFamily { small, medium, large };

namespace WidgetFamilies {

QSize size(WidgetFamily family);
QString raw(WidgetFamily family);
std::optional<WidgetFamily> fromRaw(const QString& raw);
// The room left around a widget's content.
inline constexpr int margin = 14;

} // namespace WidgetFamilies
