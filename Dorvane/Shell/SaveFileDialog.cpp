#include "Shell/SaveFileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>
#include <QStandardPaths>

std::optional<QString> SaveFileDialog::chooseSaveFile(const QString& suggestedName, const QString& nameFilter)
{
    QFileDialog dialog(nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(nameFilter);
    // "PNG image (*.png)" -> "png", so a name typed without it still gets the type's suffix.
    static const QRegularExpression suffix(QStringLiteral("\\*\\.(\\w+)"));
    if (const QRegularExpressionMatch match = suffix.match(nameFilter); match.hasMatch())
        dialog.setDefaultSuffix(match.captured(1));
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog.selectFile(suggestedName);
    // A modal dialog of an app that is not in front would open behind other windows.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}
