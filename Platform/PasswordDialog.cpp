#include "PamOwnerAuth.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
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
        hint->setTextFormat(Qt::PlainText);
        auto* field = new QLineEdit(dialog);
        field->setEchoMode(QLineEdit::Password);
        field->setAccessibleName(QStringLiteral("Password"));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
        layout->addWidget(label);
        layout->addWidget(hint);
        layout->addWidget(field);
        layout->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        auto answered = std::make_shared<bool>(false);
        QObject::connect(dialog, &QDialog::finished, dialog, [field, answer, answered](int result) {
            if (std::exchange(*answered, true))
                return;
            if (result != QDialog::Accepted) {
                field->clear();
                answer(nullptr);
                return;
            }
            QByteArray typed = field->text().toUtf8();
            // The field's own copies cannot be wiped; clearing them is the best Qt allows.
            field->clear();
            answer(&typed);
            SecretBuffer::wipe(typed);
        });
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    };
}
