#pragma once

#include "Model/FileChooserService.h"

class QFileDialog;
class QWidget;

// The open panels as application-modal file dialogs. Qt's own dialog is used rather than the
// desktop's, since only it lets one panel take files and folders together.
class DialogFileChooser : public FileChooserService {
public:
    explicit DialogFileChooser(QWidget* parent = nullptr) : m_parent(parent) {}
    std::optional<QString> chooseFolder(const QString& prompt, const QString& message) override;
    std::optional<QStringList> chooseFilesAndFolders(const QString& message, const QStringList& suffixes) override;

    // Qt's own dialog, at the home folder, wide enough for its columns.
    static void prepare(QFileDialog& dialog);

private:
    QWidget* m_parent;
};
