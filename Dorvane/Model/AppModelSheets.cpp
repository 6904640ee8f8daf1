/*
 * Answers which stickies belong to a pad, in which order, and which are loose, and keeps that
 * order tidy. Everything is worked out from the stickies' padUUID and padOrder on each call, so
 * there is no cached list to keep in step. Code that takes a sheet out of a pad calls settlePad
 * afterwards, inside its own undo step.
 */
#include "Model/AppModel.h"

#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"

#include <algorithm>

// Scans all stickies, so the cost grows with their total number. The list is a fresh copy, which
// lets callers renumber the sheets while looping over it.
QList<Sticky*> AppModel::sheets(const Pad& pad) const
{
    const QUuid padID = pad.uuid();
    QList<Sticky*> result;
    for (Sticky* sticky : m_stickies) {
        if (!sticky->isDeleted() && sticky->padUUID() == padID)
            result.append(sticky);
    }
    // Lowest padOrder first, so index 0 is the top sheet. Sheets with equal orders keep their
    // order from m_stickies.
    std::stable_sort(result.begin(), result.end(),
        [](const Sticky* a, const Sticky* b) { return a->padOrder() < b->padOrder(); });
    return result;
}

QList<Sticky*> AppModel::looseStickies() const
{
    QList<Sticky*> result;
    for (Sticky* sticky : m_stickies) {
        if (!sticky->isDeleted() && !sticky->padUUID())
            result.append(sticky);
    }
    return result;
}

// A linked sticky shows its note's current title, so renaming the note changes it too. The
// fallback words keep messages from quoting an empty title.
QString AppModel::displayTitle(const Sticky& sticky) const
{
    if (sticky.kind() == StickyKind::linked) {
        const Note* linked = note(sticky.noteUUID());
        return linked ? linked->title() : QStringLiteral("Linked note");
    }
    const QString title = sticky.displayTitle();
    return title.isEmpty() ? QStringLiteral("Sticky") : title;
}

// Closes gaps, so orders 0, 2, 3 become 0, 1, 2. An empty pad is removed, so a caller must check
// isDeleted or copy what it needs before using the pad again.
void AppModel::settlePad(Pad& pad)
{
    const QList<Sticky*> remaining = sheets(pad);
    if (remaining.isEmpty()) {
        context().remove(&pad);
        return;
    }
    for (qsizetype i = 0; i < remaining.size(); ++i)
        remaining[i]->setPadOrder(i);
}

void AppModel::setPadCollapsed(Pad& pad, bool collapsed)
{
    undoStep(collapsed ? QStringLiteral("Collapse Pad") : QStringLiteral("Expand Pad"),
        [&] { pad.setCollapsed(collapsed); });
    if (m_desk)
        m_desk->syncPanels(true);
    scheduleSave();
    if (collapsed)
        showToast(QStringLiteral("“%1” collapsed — click ⌄ to open it again").arg(pad.name()));
}
