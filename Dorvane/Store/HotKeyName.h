#pragma once

#include <QString>
#include <QStringList>

// The names of the app's global hot keys. None has a shortcut until the user records one.
namespace HotKeyName {

inline const QString capture = QStringLiteral("capture");
inline const QString newSticky = QStringLiteral("newSticky");
inline const QString pasteAsSticky = QStringLiteral("pasteAsSticky");
inline const QString toggleHidden = QStringLiteral("toggleHidden");
inline const QString presentation = QStringLiteral("presentation");
inline const QString palette = QStringLiteral("palette");
inline const QString alerts = QStringLiteral("alerts");

// "set1" ... "set9", switching to desktop sets 1 to 9.
inline const QStringList& sets()
{
    static const QStringList names = [] {
        QStringList list;
        for (int k = 1; k <= 9; ++k)
            list << QStringLiteral("set%1").arg(k);
        return list;
    }();
    return names;
}

// The seven named actions, then the nine sets.
inline const QStringList& all()
{
    static const QStringList names =
        QStringList{capture, newSticky, pasteAsSticky, toggleHidden, presentation, palette, alerts} + sets();
    return names;
}

} // namespace HotKeyName
