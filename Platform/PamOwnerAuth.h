#pragma once

#include "OwnerAuth.h"
#include "SecretBuffer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <optional>

// The owner's proof is the password of the account running the app (the user of getuid(), never
// a name from input or the environment), checked by PAM under the service "dorvane"; a system
// without that service file uses its default stack ("other"). The check runs on a worker thread
// and the password is wiped as soon as it is done. A wrong password leaves the prompt open, saying
// so; the request ends with a right one, a cancel, or a check that cannot run.
class PamOwnerAuth : public QObject, public OwnerAuth {
    Q_OBJECT
public:
    // Runs with the typed bytes (taken and wiped by the receiver) each time the person confirms,
    // and once with null when they cancel.
    using Answer = std::function<void(QByteArray* password)>;
    // What the auth tells an open prompt after a check.
    struct PromptControl {
        // The password was wrong: the prompt says so and asks again.
        std::function<void()> retry;
        // The request is over: the prompt closes and answers no more.
        std::function<void()> close;
    };
    // Shows the reason and asks for the password.
    using PasswordPrompt = std::function<PromptControl(const QString& reason, Answer answer)>;

    // What the account's stored password allows.
    enum class AccountPassword { usable, locked, none, unknown };

    explicit PamOwnerAuth(PasswordPrompt prompt, QByteArray service = QByteArrayLiteral("dorvane"),
        QObject* parent = nullptr);
    // Tests stand in for the account's password state (whether it can be proved at all).
    void setAccountCheck(std::function<bool()> check) { m_accountCheck = std::move(check); }
    ~PamOwnerAuth() override;

    bool canAuthenticate() const override;
    void authenticate(const QString& reason, std::function<void(Outcome)> done) override;

    // The account running the app; empty when it has no entry.
    static QByteArray currentUserName();
    // One PAM check of the current user's password, blocking; the password is wiped before it
    // returns, whatever the outcome.
    static Outcome check(const QByteArray& service, SecretBuffer& password);
    // Reads the account's password field where this process may (root and the shadow group), else
    // the status that `passwd -S` gives the account's own user ("name P …", "L", "NP"). Unknown
    // when neither says: the account may be kept elsewhere (LDAP, SSSD), and PAM decides then.
    static AccountPassword accountPassword(const std::optional<QByteArray>& shadowField,
        const std::optional<QByteArray>& statusLine);
    static AccountPassword currentAccountPassword();

private:
    void checked(quint64 attempt, Outcome outcome);
    void finish(Outcome outcome);

    PasswordPrompt m_prompt;
    QByteArray m_service;
    std::function<void(Outcome)> m_done;
    PromptControl m_control;
    // Counts the checks; a check's result counts only while it is the latest and the request is open.
    quint64 m_attempt = 0;
    std::function<bool()> m_accountCheck;
    QList<QPointer<QThread>> m_workers;
};

// The prompt of the app: a small dialog with the reason and a password field.
PamOwnerAuth::PasswordPrompt passwordDialogPrompt();
