#pragma once

#include <QByteArray>
#include <QIcon>
#include <QString>

// The app's own icon: a sticky that knows the time, drawn as an SVG compiled into the program. It
// is the application's window icon (which the alert cards and the capture view draw) and the
// icon the desktop entry names.
namespace AppIcon {

inline constexpr const char* name = "dorvane";
inline const QString resourcePath = QStringLiteral(":/dorvane/dorvane.svg");

// The SVG text; empty when the resource is missing.
QByteArray svg();
// The icon, scalable; null when the resource is missing or the platform cannot read SVG.
QIcon icon();

} // namespace AppIcon
