/*
 * Decides whether a delete goes ahead at once or waits for a prompt. Stickies and pads are judged
 * by the warning text for what would be lost, a row by its own time or length. With nothing to
 * warn about, or asking switched off, the delete runs directly; otherwise it is handed to the
 * prompt as a callback. Sticky and pad callbacks find their target again by id when they run, as
 * it may be gone by then.
 */
#include "Model/ConfirmDeleteOps.h"

#include "Model/AppModel.h"
#include "Model/ConfirmDeletePrompt.h"
#include "Model/PadOps.h"
#include "Model/StickyOps.h"
#include "Store/Clock.h"
#include "Store/Pad.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"

#include "DayPlan.h"
#include "Shorthand.h"

#include <QPointer>

ConfirmDeleteOps::ConfirmDeleteOps(AppModel& model) : m_model(model) {}

std::optional<QString> ConfirmDeleteOps::deleteWarning(const Sticky& sticky) const
{
    QStringList clauses;
    if (const auto due = sticky.due())
        clauses << QStringLiteral("a reminder for ")
                + Shorthand::when(*due, Clock::now(), m_model.calendar(), m_model.calendar().locale());
    // A paused timer with time left still counts as running.
    if (sticky.timerEnd() || sticky.timerLeft().value_or(0) > 0)
        clauses << QStringLiteral("a running timer");
    const QList<CheckItem> items = sticky.items();
    // Only rows with a time that aren't ticked off count; a row with just a length in minutes
    // doesn't.
    const auto timed = std::count_if(items.begin(), items.end(), [](const CheckItem& item) { return item.at && !item.done; });
    if (timed == 1)
        clauses << QStringLiteral("1 timed item");
    else if (timed > 1)
        clauses << QStringLiteral("%1 timed items").arg(timed);
    if (clauses.isEmpty())
        return std::nullopt;
    // The result is a fragment that callers put into a sentence: a timer and two timed rows give
    // “a running timer and 2 timed items”.
    return clauses.join(QStringLiteral(" and "));
}

bool ConfirmDeleteOps::asksBeforeDelete() const
{
    // Unit test runs never ask, whatever the preference says, so deletes there go through without
    // a prompt.
    return m_model.prefs().boolValue(QStringLiteral("confirmTimedDelete")) && !isUnitTestRun();
}

void ConfirmDeleteOps::openDeletePrompt(const QString& title, const QString& detail, std::function<void()> cancel,
    std::function<void()> perform)
{
    // A new prompt replaces the open one, which counts as cancelled.
    if (const auto open = ConfirmDeletePrompt::current())
        open->close(false, false);
    ConfirmDeletePrompt::current() =
        ConfirmDeletePrompt::open(m_model, title, detail, std::move(cancel), std::move(perform));
}

void ConfirmDeleteOps::confirmDeleteSticky(const Sticky& sticky)
{
    const QUuid id = sticky.uuid();
    // The prompt holds the id, not the sticky: undo may take the sticky away meanwhile.
    const auto perform = [model = QPointer<AppModel>(&m_model), id] {
        if (!model)
            return;
        Sticky* target = model->sticky(id);
        if (target && !target->isDeleted())
            model->stickyOps().deleteSticky(*target, true);
    };
    const std::optional<QString> warning = deleteWarning(sticky);
    if (!warning || !asksBeforeDelete()) {
        perform();
        return;
    }
    openDeletePrompt(QStringLiteral("Delete the sticky “%1”?").arg(m_model.displayTitle(sticky)),
        QStringLiteral("It has %1.").arg(*warning), {}, perform);
}

void ConfirmDeleteOps::confirmDeletePad(const Pad& pad)
{
    const QUuid id = pad.uuid();
    const auto perform = [model = QPointer<AppModel>(&m_model), id] {
        if (!model)
            return;
        Pad* target = model->pad(id);
        if (target && !target->isDeleted())
            model->padOps().deletePad(*target);
    };
    // One entry per sheet that has a warning, however many reasons it gives, so the count below is
    // of sheets, not reasons. A single entry is quoted in full; with more, only the number is
    // shown.
    QStringList clauses;
    for (const Sticky* sheet : m_model.sheets(pad)) {
        if (const auto warning = deleteWarning(*sheet))
            clauses << *warning;
    }
    if (clauses.isEmpty() || !asksBeforeDelete()) {
        perform();
        return;
    }
    const QString detail = clauses.size() == 1
        ? QStringLiteral("A sheet in it has %1.").arg(clauses.first())
        : QStringLiteral("%1 sheets in it have reminders, timers or timed items.").arg(clauses.size());
    openDeletePrompt(QStringLiteral("Delete the pad “%1” and its sheets?").arg(pad.name()), detail, {}, perform);
}

// The caller's callbacks are used as given. When no prompt opens, perform runs at once if it is
// set and cancel is not called, so perform must also finish whatever the caller prepared.
void ConfirmDeleteOps::confirmDeleteTimedItem(const CheckItem& item, std::function<void()> cancel,
    std::function<void()> perform)
{
    if (!item.at && !item.minutes) {
        if (perform)
            perform();
        return;
    }
    // At least one part gets filled, as rows with neither a time nor a length have returned above.
    QStringList parts;
    if (item.at)
        parts << Shorthand::time(*item.at, m_model.calendar(), m_model.calendar().locale());
    if (item.minutes)
        parts << DayPlan::duration(*item.minutes);
    if (!asksBeforeDelete()) {
        if (perform)
            perform();
        return;
    }
    const QString title = item.text.isEmpty() ? QStringLiteral("Delete this timed item?")
                                              : QStringLiteral("Delete the timed item “%1”?").arg(item.text);
    openDeletePrompt(title, QStringLiteral("It’s planned for %1.").arg(parts.join(QStringLiteral(" · "))),
        std::move(cancel), std::move(perform));
}
