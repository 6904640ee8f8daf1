/*
 * Carries one question about a deletion from showing it to acting on the answer.
 * ConfirmDeletePrompt::open hands the presenter two callbacks, and both end in close, which
 * settles the question once. The callbacks hold the prompt weakly and open does not fill the slot
 * of current, so the caller must keep the returned pointer or a later answer does nothing.
 */
#include "Model/ConfirmDeletePrompt.h"

#include "Model/AppModel.h"
#include "Model/ConfirmDeleteOps.h"
#include "Model/ConfirmDeletePresenter.h"
#include "Store/Prefs.h"

#include <QCoreApplication>

std::shared_ptr<ConfirmDeletePrompt>& ConfirmDeletePrompt::current()
{
    static std::shared_ptr<ConfirmDeletePrompt> slot;
    return slot;
}

QString ConfirmDeletePrompt::undoSentence()
{
    return QStringLiteral(" You can undo with Ctrl+Z.");
}

ConfirmDeletePrompt::ConfirmDeletePrompt(AppModel& model, const QString& title, const QString& detail,
    std::function<void()> cancel, std::function<void()> perform)
    : m_model(&model)
    , m_title(title)
    , m_detail(detail)
    , m_perform(std::move(perform))
    , m_cancel(std::move(cancel))
{
}

std::shared_ptr<ConfirmDeletePrompt> ConfirmDeletePrompt::open(AppModel& model, const QString& title,
    const QString& detail, std::function<void()> cancel, std::function<void()> perform)
{
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<ConfirmDeletePrompt> prompt(
        new ConfirmDeletePrompt(model, title, detail, std::move(cancel), std::move(perform)));
    if (ConfirmDeletePresenter* presenter = model.confirmDeleteOps().confirmDeletePresenter()) {
        const std::weak_ptr<ConfirmDeletePrompt> weak = prompt;
        presenter->open({title, detail + undoSentence(), title + u' ' + detail},
            [weak](bool perform, bool dontAskAgain) {
                if (const auto self = weak.lock())
                    self->close(perform, dontAskAgain);
            },
            [weak] {
                // Escape leaves the checkbox unapplied.
                if (const auto self = weak.lock())
                    self->close(false, false);
            });
    }
    return prompt;
}

void ConfirmDeletePrompt::close(bool perform, bool dontAskAgain)
{
    if (m_done)
        return;
    // Set before any outside call, so a presenter or callback that comes back into close returns
    // at once.
    m_done = true;
    // Emptying the slot may drop the last owner while this call still runs.
    const std::shared_ptr<ConfirmDeletePrompt> keep = shared_from_this();
    // The QPointer is null once the model is gone; the checkbox and the window are then skipped,
    // but the callback below still runs.
    if (m_model) {
        if (dontAskAgain)
            m_model->prefs().setValue(QStringLiteral("confirmTimedDelete"), false);
        if (ConfirmDeletePresenter* presenter = m_model->confirmDeleteOps().confirmDeletePresenter())
            presenter->close();
    }
    // The slot may hold another prompt, which stays. It is emptied before the callbacks, so they
    // find no trace of this prompt there.
    if (current() == keep)
        current().reset();
    if (perform) {
        if (m_perform)
            m_perform();
    } else if (m_cancel) {
        m_cancel();
    }
}

bool isUnitTestRun(const QStringList& arguments, bool hasTestConfigurationVariable)
{
    return hasTestConfigurationVariable && !arguments.contains(QStringLiteral("-uiTesting"));
}

bool isUnitTestRun()
{
    // The first call fixes the answer for the process, so it has to come after the
    // QCoreApplication exists.
    static const bool unitTest = isUnitTestRun(QCoreApplication::arguments(),
        qEnvironmentVariableIsSet("XCTestConfigurationFilePath"));
    return unitTest;
}
