/*
 * Asks for the owner's password in a dialog and passes the typed bytes to the auth through a
 * callback. Confirming disables the input and leaves the dialog open; the auth then calls retry to
 * enable it again or close to end it. The shared flag `over` ties these paths together, so a
 * cancel is answered with null once and a close by the auth is not answered at all.
 */
#include "PamOwnerAuth.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

PamOwnerAuth::PasswordPrompt passwordDialogPrompt()
{
    return [](const QString& reason, PamOwnerAuth::Answer answer) {
        auto* dialog = new QDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(QStringLiteral("Dorvane"));
        dialog->setObjectName(QStringLiteral("ownerPasswordPrompt"));
        dialog->setMinimumWidth(340);
        auto* layout = new QVBoxLayout(dialog);
        auto* label = new QLabel(QStringLiteral("Dorvane wants to %1.").arg(reason), dialog);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        auto* hint = new QLabel(QStringLiteral("Enter your password to allow this."), dialog);
        hint->setObjectName(QStringLiteral("hint"));
        hint->setTextFormat(Qt::PlainText);
        auto* field = new QLineEdit(dialog);
        field->setEchoMode(QLineEdit::Password);
        field->setAccessibleName(QStringLiteral("Password"));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
        QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
        layout->addWidget(label);
        layout->addWidget(hint);
        layout->addWidget(field);
        layout->addWidget(buttons);
        // Set once the auth has closed the prompt, or it was cancelled: nothing more is answered.
        auto over = std::make_shared<bool>(false);
        // The prompt stays open while the password is checked; the auth says how it went.
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [field, ok, hint, answer, over] {
            // The field is disabled while a check runs, so a second confirm cannot send another
            // answer.
            if (*over || !field->isEnabled())
                return;
            QByteArray typed = field->text().toUtf8();
            // The field's own copies cannot be wiped; clearing them is the best Qt allows.
            field->clear();
            field->setEnabled(false);
            ok->setEnabled(false);
            hint->setText(QStringLiteral("Checking…"));
            answer(&typed);
            // Covers a receiver that left bytes behind; an array it already emptied is passed
            // over.
            SecretBuffer::wipe(typed);
        });
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        QObject::connect(dialog, &QDialog::finished, dialog, [field, answer, over] {
            field->clear();
            if (!std::exchange(*over, true))
                answer(nullptr);
        });
        // show() returns at once, unlike exec(), so the caller gets the control back while the
        // dialog is still open.
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();

        // The dialog deletes itself on closing, and the label, field and button go with it, so
        // retry and close must test this pointer first.
        const QPointer<QDialog> shown(dialog);
        PamOwnerAuth::PromptControl control;
        control.retry = [shown, field, ok, hint] {
            if (!shown)
                return;
            hint->setText(QStringLiteral("Wrong password. Try again."));
            field->setEnabled(true);
            ok->setEnabled(true);
            // Focus comes last because a disabled field cannot take it.
            field->setFocus(Qt::OtherFocusReason);
        };
        // The flag must be set before accept(), which emits finished; otherwise that handler would
        // report a cancel.
        control.close = [shown, over] {
            *over = true;
            if (shown)
                shown->accept();
        };
        return control;
    };
}
