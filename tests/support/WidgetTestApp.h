#pragma once

#include "TestApp.h"

#include <QDir>
#include <QPixmap>
#include <QString>

// A QApplication for widget tests, made before the first test and gone after the last.
inline const bool widgetTestApp = TestApp::require(true);

// Saves a grab as a PNG for a look: into $DORVANE_GRAB_DIR, else grabs/ under the working directory
// (the build tree when CTest runs the test). Returns the file's path.
inline QString saveGrab(const QPixmap& pixmap, const QString& name)
{
    const QString folder = qEnvironmentVariableIsSet("DORVANE_GRAB_DIR") ? qEnvironmentVariable("DORVANE_GRAB_DIR")
                                                                         : QDir::current().filePath(QStringLiteral("grabs"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    pixmap.save(path);
    return path;
}
