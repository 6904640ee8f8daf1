#include "Shell/DialogFileChooser.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace {

// Open accepts what is selected in the list, folders included; a plain file dialog would
// step into a selected folder instead.
class FilesAndFoldersDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    QStringList chosen() const { return m_chosen; }

    void accept() override
    {
        QStringList paths;
        for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
            if (!view->isVisible() || !view->selectionModel())
                continue;
            for (const QModelIndex& index : view->selectionModel()->selectedRows())
                paths << index.data(QFileSystemModel::FilePathRole).toString();
            break;
        }
        paths.removeIf([](const QString& path) { return path.isEmpty() || !QFileInfo::exists(path); });
        if (paths.isEmpty()) {
            QFileDialog::accept(); // a typed name, or nothing selected
            m_chosen = selectedFiles();
            return;
        }
        paths.removeDuplicates();
        m_chosen = paths;
        QDialog::accept();
    }

private:
    QStringList m_chosen;
};

bool runInFront(QFileDialog& dialog)
{
    DialogFileChooser::prepare(dialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    // The app may sit behind other programs when a menu command reaches it.
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

void DialogFileChooser::prepare(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The user's own folder, not wherever the program happened to be started.
    dialog.setDirectory(QDir::homePath());
    // The details take the room their texts need (a date is never cut); the name the rest.
    for (QTreeView* view : dialog.findChildren<QTreeView*>()) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    dialog.resize(std::max(dialog.width(), 760), std::max(dialog.height(), 460));
}

std::optional<QString> DialogFileChooser::chooseFolder(const QString& prompt, const QString& message)
{
    QFileDialog dialog(m_parent, message);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    if (!runInFront(dialog) || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QStringList> DialogFileChooser::chooseFilesAndFolders(const QString& message, const QStringList& suffixes)
{
    FilesAndFoldersDialog dialog(m_parent, message);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    QStringList patterns;
    for (const QString& suffix : suffixes)
        patterns << QStringLiteral("*.") + suffix;
    dialog.setNameFilter(QStringLiteral("Notes (%1)").arg(patterns.join(u' ')));
    if (!runInFront(dialog) || dialog.chosen().isEmpty())
        return std::nullopt;
    return dialog.chosen();
}
