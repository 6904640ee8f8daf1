#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The open panels behind export and import: a file dialog in the app, a fake in tests.
// Both run modally after bringing the app to the front; a cancelled panel gives nothing.
class FileChooserService {
public:
    virtual ~FileChooserService() = default;
    // One existing folder (new folders can be made in the panel).
    virtual std::optional<QString> chooseFolder(const QString& prompt, const QString& message) = 0;
    // Any number of files and folders; `suffixes` are the file-name extensions offered.
    virtual std::optional<QStringList> chooseFilesAndFolders(const QString& message, const QStringList& suffixes) = 0;
};
