/*
 * Asks the user for a folder or for files through a Qt dialog that starts in the documents folder.
 * Each chooser sets its dialog up and hands it to one shared helper, which blocks until the user
 * answers. A cancelled dialog comes back as nullopt, never as an empty choice.
 */
#include "Shell/FileChooserDialog.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace {

// A modal dialog of an app that is not in front would open behind other windows.
bool runInFront(QFileDialog& dialog)
{
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
}

} // namespace

std::optional<QString> FileChooserDialog::chooseFolder(const QString& prompt, const QString& message)
{
    QFileDialog dialog(nullptr, message);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    if (!runInFront(dialog))
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QStringList> FileChooserDialog::chooseFilesAndFolders(const QString& message, const QStringList& suffixes)
{
    // Suffixes come without their dot: "md" and "txt" become the single filter "*.md *.txt", so
    // files of both types show together.
    QStringList patterns;
    for (const QString& suffix : suffixes)
        patterns << QStringLiteral("*.") + suffix;
    QFileDialog files(nullptr, message);
    files.setFileMode(QFileDialog::ExistingFiles);
    files.setNameFilter(patterns.join(QLatin1Char(' ')));
    if (runInFront(files))
        return files.selectedFiles();
    return std::nullopt;
}
