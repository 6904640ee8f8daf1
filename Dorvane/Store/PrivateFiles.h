#pragma once

#include <QString>
#include <QStringList>

// The app's own files (notes, settings, index, device state) are its user's alone, whatever the
// umask: folders 0700, files 0600.
namespace PrivateFiles {

// Makes `folder` and its missing parents; the folder itself is made 0700. False when it cannot be.
bool makeFolder(const QString& folder);
// An empty 0600 file at `path` when nothing has that name, so what writes it later keeps the mode.
void createFile(const QString& path);
// Takes the group's and others' bits off every folder and file under these paths (the paths
// included); links are left alone and not followed. The number of entries changed.
int tighten(const QStringList& paths);
// At start: the data folder and the settings file; one log line when anything was open to others.
void tightenUserData(const QString& dataFolder, const QString& settingsFile);

} // namespace PrivateFiles
