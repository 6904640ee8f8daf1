#pragma once

#include "OwnerAuth.h"
#include "SecretBuffer.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QThread>

// The owner's proof is the password of the account running the app (the user of getuid(), never
// a name from input or the environment), checked by PAM under the service "dorvane"; a system
// without that service file uses its default stack ("other"). The check runs on a worker thread
// and the password is wiped as soon as it is done.
class PamOwnerAuth : public QObject, public OwnerAuth {
    Q_OBJECT
public:
    // Asks for the password with the reason; calls `answer` once, with the typed bytes (taken and
    // wiped by the receiver) or null when the person cancelled.
    using Answer = std::function<void(QByteArray* password)>;
    using PasswordPrompt = std::function<void(const QString& reason, Answer answer)>;

    explicit PamOwnerAuth(PasswordPrompt prompt, QByteArray service = QByteArrayLiteral("dorvane"),
        QObject* parent = nullptr);
    ~PamOwnerAuth() override;

    void authenticate(const QString& reason, std::function<void(Outcome)> done) override;

    // The account running the app; empty when it has no entry.
    static QByteArray currentUserName();
    // One PAM check of the current user's password, blocking; the password is wiped before it
    // returns, whatever the outcome.
    static Outcome check(const QByteArray& service, SecretBuffer& password);

private:
    void finish(Outcome outcome);

    PasswordPrompt m_prompt;
    QByteArray m_service;
    std::function<void(Outcome)> m_done;
    QPointer<QThread> m_worker;
};

// The prompt of the app: a small dialog with the reason and a password field.
PamOwnerAuth::PasswordPrompt passwordDialogPrompt();
