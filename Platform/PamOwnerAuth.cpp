#include "PamOwnerAuth.h"

#include "Log.h"

#include <QMetaObject>

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <security/pam_appl.h>
#include <unistd.h>
#include <vector>

namespace {

struct Conversation {
    SecretBuffer* password = nullptr;
    bool answered = false;
};

void dropReplies(pam_response* replies, int count)
{
    for (int i = 0; i < count; ++i) {
        if (replies[i].resp) {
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
    auto* replies = static_cast<pam_response*>(std::calloc(size_t(count), sizeof(pam_response)));
    if (!replies)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        switch (messages[i]->msg_style) {
        case PAM_PROMPT_ECHO_OFF:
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
    if (m_worker)
        m_worker->wait();
}

QByteArray PamOwnerAuth::currentUserName()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_name)
        return {};
    return QByteArray(found->pw_name);
}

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
    if (result == PAM_SUCCESS)
        result = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    const int started = handle ? pam_end(handle, result) : PAM_SYSTEM_ERR;
    password.wipe();
    Q_UNUSED(started);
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
    const auto answerLater = [this](std::function<void(Outcome)> call, Outcome outcome) {
        QMetaObject::invokeMethod(this, [call = std::move(call), outcome] { call(outcome); }, Qt::QueuedConnection);
    };
    if (m_done) {
        answerLater(std::move(done), Outcome::declined);
        return;
    }
    if (currentUserName().isEmpty() || !m_prompt) {
        answerLater(std::move(done), Outcome::unavailable);
        return;
    }
    m_done = std::move(done);
    m_prompt(reason, [this, guard = QPointer<PamOwnerAuth>(this)](QByteArray* typed) {
        if (!guard) {
            if (typed)
                SecretBuffer::wipe(*typed);
            return;
        }
        if (!typed) {
            finish(Outcome::declined);
            return;
        }
        auto secret = std::make_shared<SecretBuffer>(*typed);
        m_worker = QThread::create([this, secret, service = m_service] {
            const Outcome outcome = check(service, *secret);
            QMetaObject::invokeMethod(this, [this, outcome] { finish(outcome); }, Qt::QueuedConnection);
        });
        connect(m_worker, &QThread::finished, m_worker, &QObject::deleteLater);
        m_worker->start();
    });
}

void PamOwnerAuth::finish(Outcome outcome)
{
    if (auto done = std::exchange(m_done, {}))
        done(outcome);
}
