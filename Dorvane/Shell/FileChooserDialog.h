#pragma once

#include "Model/FileChooserService.h"

// The desktop's open dialogs for export (a folder) and import (files and folders).
class FileChooserDialog : public FileChooserService {
public:
    std::optional<QString> chooseFolder(const QString& prompt, const QString& message) override;
    // Qt's dialog picks files or a folder, not both: this one offers the files of the given types.
    std::optional<QStringList> chooseFilesAndFolders(const QString& message, const QStringList& suffixes) override;
};
