#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The app's freedesktop entry, through which the desktop opens "dorvane:" links with it.
namespace DesktopEntry {

inline constexpr const char* fileName = "dorvane.desktop";

// The entry's text; `autostart` makes the login item's entry, which passes "--autostart".
QString text(const QString& executable, bool autostart = false);

// Writes a new file whole and never replaces one: true when written or when the name is taken
// (the user's own entry), false with `error` set when nothing could be written. The app passes
// its atomic writer.
using NewFileWriter = std::function<bool(const QString& path, const QByteArray& bytes, QString* error)>;

// Writes the entry into `applicationsFolder` when no file of that name is there yet (a file the
// user edited is left alone) and asks the desktop to refresh its handler cache. False with
// `error` set when it cannot be written.
bool installIfMissing(const QString& applicationsFolder, const QString& executable, const NewFileWriter& write,
                      QString* error = nullptr);

} // namespace DesktopEntry
