#pragma once

#include <QString>
#include <QStringList>

class Prefs;

// The call apps whose windows in front turn presentation mode on, by desktop entry id, and the
// switch that lets them. The watcher reads them at every change of application; the settings
// pane edits them.
namespace PresentationApps {

inline const QString enabledKey = QStringLiteral("autoPresentation");
inline const QString listKey = QStringLiteral("presentationApps");

// The common video-call programs of Linux desktops, as their packages and Flathub name them.
const QStringList& defaults();

// More than anyone keeps; a hand-made file with more has its first ones read.
constexpr qsizetype maxApps = 200;
// Longer than any desktop entry id (a file name).
constexpr qsizetype maxIdLength = 255;

// The stored list (at most `maxApps` ids of at most `maxIdLength` characters), else the
// defaults. A stored empty list is a list of no apps, not the defaults.
QStringList stored(const Prefs& prefs);
// Stores the whole list, an empty one included.
void store(Prefs& prefs, const QStringList& apps);

} // namespace PresentationApps
