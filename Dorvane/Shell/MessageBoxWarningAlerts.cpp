/*
 * Shows a warning alert as a blocking message box and answers with the position of the clicked
 * button in the alert's own list.
 */
#include "Shell/MessageBoxWarningAlerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

std::optional<qsizetype> MessageBoxWarningAlerts::run(const WarningAlert& alert)
{
    QMessageBox box(m_parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.setText(alert.message);
    box.setInformativeText(alert.informativeText);

    QList<QAbstractButton*> buttons;
    for (qsizetype i = 0; i < alert.buttons.size(); ++i) {
        const QString& title = alert.buttons[i];
        // The title is tested before the position: a "Cancel" at 0 gets the reject role, not
        // accept, and becomes both the default and the Escape button.
        const auto role = title == QStringLiteral("Cancel") ? QMessageBox::RejectRole
            : i == 0                                        ? QMessageBox::AcceptRole
                                                            : QMessageBox::ActionRole;
        QPushButton* button = box.addButton(title, role);
        if (i == 0)
            box.setDefaultButton(button);
        if (role == QMessageBox::RejectRole)
            box.setEscapeButton(button);
        buttons << button;
    }

    // The app may sit behind other programs when a command reaches it; the question comes first.
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    // With no titles given, Qt adds an OK button of its own; it is not in the list, so indexOf
    // gives -1 and the caller gets nullopt.
    const qsizetype index = buttons.indexOf(box.clickedButton());
    return index < 0 ? std::nullopt : std::optional<qsizetype>(index);
}
