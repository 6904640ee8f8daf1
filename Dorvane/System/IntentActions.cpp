/*
 * Carries out requests that come from outside the app's windows, as functions that keep no state
 * of their own. Those that change something hand over to the model's capture and desk operations;
 * those that read build plain value lists. Each reading function goes through one filter that
 * drops deleted sets, so a set on its way out is not offered to other programs.
 */
#include "IntentActions.h"

#include "Graphemes.h"
#include "Capture.h"

#include "Model/AppModel.h"
#include "Model/CaptureOps.h"
#include "Model/CapturePanelService.h"
#include "Model/DeskOps.h"
#include "Store/DesktopSet.h"
#include "Store/Pad.h"

namespace IntentActions {

namespace {

// The model's sets in its order, without those deleted but not yet saved away.
QList<const DesktopSet*> liveSets(const AppModel& model)
{
    QList<const DesktopSet*> live;
    for (const DesktopSet* set : model.sets()) {
        if (!set->isDeleted())
            live << set;
    }
    return live;
}

} // namespace

QString newSticky(AppModel& model, const QString& text, const QDateTime& now)
{
    // The cut comes before the parse, so shorthand beyond the limit has no effect on the sticky.
    const QString kept = firstGraphemes(text, maxStickyText, maxStickyText * maxGraphemeUnits);
    // The parser reports its pad as an index into this list, which is the model's pad order.
    QStringList padNames;
    for (const Pad* pad : model.pads())
        padNames << pad->name();
    model.captureOps().addCapturedSticky(Capture::parse(kept, padNames, now, model.calendar()));
    return stuckDialog;
}

void quickCapture(CapturePanelService& capture)
{
    capture.show(std::nullopt);
}

void toggleHideAll(AppModel& model)
{
    model.deskOps().toggleHidden();
}

void switchSet(AppModel& model, const QUuid& set)
{
    model.deskOps().applySet(set, false);
}

std::optional<QUuid> wholeDeskSet(const AppModel& model)
{
    for (const DesktopSet* set : liveSets(model)) {
        // A set without a member list is the kind that stands for the whole desk; the first in
        // model order wins.
        if (!set->members())
            return set->uuid();
    }
    return std::nullopt;
}

void applyFocusFilter(AppModel& model, const std::optional<QUuid>& set)
{
    const std::optional<QUuid> target = set ? set : wholeDeskSet(model);
    if (target)
        model.deskOps().applySet(target, true);
}

std::pair<QString, QString> focusFilterDisplay(const AppModel& model, const std::optional<QUuid>& set)
{
    QString title = QStringLiteral("Everything");
    if (set) {
        // A deleted or unknown id gives an empty list, and the title keeps its default.
        const QList<SetEntity> chosen = entities(model, {*set});
        if (!chosen.isEmpty())
            title = chosen.constFirst().name;
    }
    return {title, QStringLiteral("Dorvane desktop set")};
}

QList<SetEntity> entities(const AppModel& model, const QList<QUuid>& ids)
{
    QList<SetEntity> found;
    for (const DesktopSet* set : liveSets(model)) {
        // Walking the sets rather than the ids gives the order and removes repeats: ids B, A, B on
        // a model holding A, B, C give A, B.
        if (ids.contains(set->uuid()))
            found.append({set->uuid(), set->name()});
    }
    return found;
}

QList<SetEntity> suggestedEntities(const AppModel& model)
{
    QList<SetEntity> all;
    for (const DesktopSet* set : liveSets(model))
        all.append({set->uuid(), set->name()});
    return all;
}

QList<Shortcut> shortcuts(const AppModel& model, const QString& appName)
{
    const auto phrase = [&appName](QString text) {
        return text.replace(QLatin1String("${applicationName}"), appName);
    };
    QList<Shortcut> all{
        {QStringLiteral("New Sticky"), phrase(QStringLiteral("New sticky in ${applicationName}"))},
        {QStringLiteral("New Sticky"), phrase(QStringLiteral("Make a ${applicationName} sticky"))},
        {QStringLiteral("Quick Capture"), phrase(QStringLiteral("Capture with ${applicationName}"))},
        {QStringLiteral("Quick Capture"), phrase(QStringLiteral("${applicationName} quick capture"))},
        {QStringLiteral("Hide All Stickies"), phrase(QStringLiteral("Hide stickies in ${applicationName}"))},
    };
    for (const DesktopSet* set : liveSets(model)) {
        // The set's name goes in after the app's name, so a set whose own name contains the app
        // placeholder keeps it as typed.
        QString text = phrase(QStringLiteral("Switch to ${set} in ${applicationName}"));
        all.append({QStringLiteral("Switch Desktop Set"), text.replace(QLatin1String("${set}"), set->name())});
    }
    return all;
}

} // namespace IntentActions
