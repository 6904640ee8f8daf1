/*
 * Checks the account owner's password through PAM without blocking the thread that asked.
 * authenticate() opens the prompt; each typed password goes to a worker thread running check(),
 * and the outcome returns as a queued call to checked(), which offers another try or ends the
 * request through finish(). m_done is set while a request is open, and m_attempt numbers the tries
 * so that late results can be told apart. Before prompting, canAuthenticate() rules out accounts
 * whose password is locked or absent.
 */
#include "PamOwnerAuth.h"

#include "Log.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <security/pam_appl.h>
#include <shadow.h>
#include <unistd.h>
#include <vector>

namespace {

// One per check() and shared by all converse() calls of that check, so `answered` also refuses a
// hidden prompt that arrives in a later call.
struct Conversation {
    SecretBuffer* password = nullptr;
    bool answered = false;
};

void dropReplies(pam_response* replies, int count)
{
    for (int i = 0; i < count; ++i) {
        if (replies[i].resp) {
            // Wiped before it is freed, as free() would leave the password in memory;
            // explicit_bzero is not optimised away.
            explicit_bzero(replies[i].resp, std::strlen(replies[i].resp));
            std::free(replies[i].resp);
        }
    }
    std::free(replies);
}

// Answers one hidden prompt with the password; a second one, or a prompt that echoes (a user
// name, a code), is refused: nothing else may be answered for the owner.
int converse(int count, const pam_message** messages, pam_response** out, void* data)
{
    auto* conversation = static_cast<Conversation*>(data);
    if (count <= 0 || count > PAM_MAX_NUM_MSG || !conversation || !conversation->password)
        return PAM_CONV_ERR;
    // Zeroed memory lets dropReplies() tell filled replies from empty ones. PAM frees the array
    // and its strings with free(), hence calloc and strndup. On success they belong to PAM; on
    // failure they are released here and `out` stays untouched.
    auto* replies = static_cast<pam_response*>(std::calloc(size_t(count), sizeof(pam_response)));
    if (!replies)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        switch (messages[i]->msg_style) {
        case PAM_PROMPT_ECHO_OFF:
            // With two hidden prompts in one call, the first gets a copy of the password; the
            // second wipes that copy and fails the whole conversation.
            if (conversation->answered) {
                dropReplies(replies, count);
                return PAM_CONV_ERR;
            }
            replies[i].resp = strndup(conversation->password->data(), size_t(conversation->password->size()));
            if (!replies[i].resp) {
                dropReplies(replies, count);
                return PAM_BUF_ERR;
            }
            conversation->answered = true;
            break;
        case PAM_ERROR_MSG:
        case PAM_TEXT_INFO:
            break;
        default:
            dropReplies(replies, count);
            return PAM_CONV_ERR;
        }
    }
    *out = replies;
    return PAM_SUCCESS;
}

} // namespace

PamOwnerAuth::PamOwnerAuth(PasswordPrompt prompt, QByteArray service, QObject* parent)
    : QObject(parent)
    , m_prompt(std::move(prompt))
    , m_service(std::move(service))
{
}

PamOwnerAuth::~PamOwnerAuth()
{
    // A running worker still uses this object, so destruction waits for it, for as long as PAM
    // takes. Finished workers have deleted themselves and read as null here.
    for (const QPointer<QThread>& worker : std::as_const(m_workers)) {
        if (worker)
            worker->wait();
    }
}

// The shadow field wins over the status line. In a line such as "ann L", field 1 is the state,
// here locked; a missing or unlisted state gives unknown.
PamOwnerAuth::AccountPassword PamOwnerAuth::accountPassword(const std::optional<QByteArray>& shadowField,
    const std::optional<QByteArray>& statusLine)
{
    if (shadowField) {
        // An empty field is no password (refused, as empty passwords are); "!" and "*" lock it.
        if (shadowField->isEmpty())
            return AccountPassword::none;
        return shadowField->startsWith('!') || shadowField->startsWith('*') ? AccountPassword::locked
                                                                            : AccountPassword::usable;
    }
    if (statusLine) {
        const QList<QByteArray> fields = statusLine->simplified().split(' ');
        const QByteArray status = fields.value(1);
        if (status == "P" || status == "PS")
            return AccountPassword::usable;
        if (status == "L" || status == "LK")
            return AccountPassword::locked;
        if (status == "NP")
            return AccountPassword::none;
    }
    return AccountPassword::unknown;
}

PamOwnerAuth::AccountPassword PamOwnerAuth::currentAccountPassword()
{
    const QByteArray user = currentUserName();
    if (user.isEmpty())
        return AccountPassword::unknown;
    std::optional<QByteArray> shadowField;
    {
        std::vector<char> buffer(16384);
        spwd entry{};
        spwd* found = nullptr;
        // Only root and the shadow group may read it; others learn nothing here.
        if (getspnam_r(user.constData(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->sp_pwdp) {
            // Only the first byte tells whether the password is locked; the hash is not kept.
            const size_t length = std::strlen(found->sp_pwdp);
            // One byte is enough for accountPassword(): "!" or "*" at the start means locked,
            // another character usable, and an empty field stays empty. `found` points into the
            // buffer, so the copy has to come before the wipe.
            shadowField = QByteArray(found->sp_pwdp, qsizetype(std::min<size_t>(length, 1)));
        }
        explicit_bzero(buffer.data(), buffer.size());
    }
    std::optional<QByteArray> statusLine;
    if (!shadowField && QFileInfo(QStringLiteral("/usr/bin/passwd")).isExecutable()) {
        // `passwd -S` with no name reports the caller's own account, which any user may ask.
        QProcess passwd;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The C locale keeps translation out of the output that is parsed.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        passwd.setProcessEnvironment(environment);
        passwd.setStandardInputFile(QProcess::nullDevice());
        passwd.start(QStringLiteral("/usr/bin/passwd"), {QStringLiteral("-S")});
        // Blocks the caller for up to 3 seconds, and up to 1 more after the kill below.
        if (passwd.waitForFinished(3000) && passwd.exitStatus() == QProcess::NormalExit && passwd.exitCode() == 0) {
            const QByteArray line = passwd.readAllStandardOutput().trimmed();
            // A line about another account is ignored, which leaves the state unknown.
            if (line.split(' ').value(0) == user)
                statusLine = line;
        } else {
            passwd.kill();
            passwd.waitForFinished(1000);
        }
    }
    return accountPassword(shadowField, statusLine);
}

bool PamOwnerAuth::canAuthenticate() const
{
    if (currentUserName().isEmpty())
        return false;
    // An account check, when set, replaces the lookup of the password state but not the need for a
    // user name.
    if (m_accountCheck)
        return m_accountCheck();
    const AccountPassword password = currentAccountPassword();
    // Unknown still counts as possible: the prompt opens and PAM decides.
    return password != AccountPassword::locked && password != AccountPassword::none;
}

QByteArray PamOwnerAuth::currentUserName()
{
    // sysconf gives -1 when there is no fixed limit, and 16384 bytes are used then. The name is
    // returned as a copy because the entry points into this buffer; an empty result means no
    // account was found.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return QByteArray(found->pw_name);
}

// Blocks until PAM has finished, so authenticate() calls it from a worker. The password is wiped
// once PAM is done with it, whatever the result.
OwnerAuth::Outcome PamOwnerAuth::check(const QByteArray& service, SecretBuffer& password)
{
    const QByteArray user = currentUserName();
    if (user.isEmpty()) {
        password.wipe();
        return Outcome::unavailable;
    }
    if (password.isEmpty())
        return Outcome::declined;
    Conversation conversation{&password, false};
    const pam_conv conv{&converse, &conversation};
    pam_handle_t* handle = nullptr;
    int result = pam_start(service.constData(), user.constData(), &conv, &handle);
    // The null-token flag makes PAM refuse an account with an empty password.
    if (result == PAM_SUCCESS)
        result = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    const int started = handle ? pam_end(handle, result) : PAM_SYSTEM_ERR;
    password.wipe();
    Q_UNUSED(started);
    // Declined lets the user try again, while unavailable ends the request. PAM_AUTH_ERR for a
    // wrong password is thus declined, but PAM_AUTHINFO_UNAVAIL falls to the default and closes
    // the prompt.
    switch (result) {
    case PAM_SUCCESS:
        return Outcome::confirmed;
    case PAM_AUTH_ERR:
    case PAM_MAXTRIES:
    case PAM_CONV_ERR:
        return Outcome::declined;
    default:
        qCWarning(logApp, "note lock: the owner check could not run (PAM result %d)", result);
        return Outcome::unavailable;
    }
}

void PamOwnerAuth::authenticate(const QString& reason, std::function<void(Outcome)> done)
{
    // Queued, so `done` does not run before authenticate() has returned; the call is dropped if
    // this object is destroyed first.
    const auto answerLater = [this](std::function<void(Outcome)> call, Outcome outcome) {
        QMetaObject::invokeMethod(this, [call = std::move(call), outcome] { call(outcome); }, Qt::QueuedConnection);
    };
    if (m_done) {
        answerLater(std::move(done), Outcome::declined);
        return;
    }
    if (!m_prompt || !canAuthenticate()) {
        answerLater(std::move(done), Outcome::unavailable);
        return;
    }
    // Set before the prompt opens, because its callback treats typed text without an open request
    // as late and only wipes it.
    m_done = std::move(done);
    m_control = m_prompt(reason, [this, guard = QPointer<PamOwnerAuth>(this)](QByteArray* typed) {
        if (!guard || (typed && !m_done)) {
            if (typed)
                SecretBuffer::wipe(*typed);
            return;
        }
        if (!typed) {
            // The prompt closed itself.
            m_control = {};
            finish(Outcome::declined);
            return;
        }
        auto secret = std::make_shared<SecretBuffer>(*typed);
        // The worker carries its own number: if try 2 starts while try 1 runs, the result of 1
        // meets m_attempt 2 in checked() and is dropped.
        const quint64 attempt = ++m_attempt;
        QThread* worker = QThread::create([this, secret, attempt, service = m_service] {
            const Outcome outcome = check(service, *secret);
            QMetaObject::invokeMethod(this, [this, attempt, outcome] { checked(attempt, outcome); }, Qt::QueuedConnection);
        });
        connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        // Workers that have deleted themselves are null by now and leave the list here, so it does
        // not grow with every try.
        m_workers.removeAll(nullptr);
        m_workers << worker;
        worker->start();
    });
}

void PamOwnerAuth::checked(quint64 attempt, Outcome outcome)
{
    // A check of a request that has ended, or one overtaken by a later try, counts for nothing.
    if (attempt != m_attempt || !m_done)
        return;
    // The request stays open after a declined try: m_done is kept, and the prompt may deliver
    // another password.
    if (outcome == Outcome::declined) {
        if (m_control.retry)
            m_control.retry();
        return;
    }
    // The controls are taken out of m_control before close() runs, so nothing that happens during
    // closing finds them still set.
    if (const auto close = std::exchange(m_control, {}).close)
        close();
    finish(outcome);
}

void PamOwnerAuth::finish(Outcome outcome)
{
    // A new number makes the result of a check still running stale, even if another request has
    // opened by then.
    ++m_attempt;
    // m_done is emptied before the call, so `done` can start a new request at once, and a second
    // finish() finds nothing to call.
    if (auto done = std::exchange(m_done, {}))
        done(outcome);
}
