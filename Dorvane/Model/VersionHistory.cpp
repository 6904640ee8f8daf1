#include "Model/VersionHistory.h"

#include "Model/AppModel.h"
#include "Model/EditorOps.h"
#include "Shorthand.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/NoteVersion.h"
#include "StoreJson.h"

#include <QPointer>

namespace VersionHistory {

std::optional<QList<BlockData>> blocks(const NoteVersion& version)
{
    const auto data = version.blocksData();
    const auto json = data ? StoreJson::decode(*data) : std::nullopt;
    return json ? blocksFromJson(*json) : std::nullopt;
}

QString shownTitle(const QString& title)
{
    return title.isEmpty() ? QStringLiteral("Untitled") : title;
}

QString whyNotRestorable(const AppModel& model, const Note& note, const NoteVersion& version)
{
    if (!EditorOps::isLive(note) || version.noteUUID() != note.uuid())
        return QStringLiteral("This version belongs to a note that is gone.");
    if (model.isNoteLocked(note))
        return QStringLiteral("Unlock the note to restore a version.");
    if (!blocks(version))
        return QStringLiteral("This version can’t be read, so it can’t be restored.");
    return {};
}

bool restore(AppModel& model, Note& note, const NoteVersion& version)
{
    if (!whyNotRestorable(model, note, version).isEmpty())
        return false;
    QList<BlockData> restored = *blocks(version);
    if (restored.isEmpty())
        restored = {BlockData::make(BlockKind::paragraph, QString())};
    const QString title = version.title();
    const QDateTime created = version.created();
    {
        // The editor's last typing goes in first, so the snapshot below holds it and the editor
        // shows the restored note afterwards.
        EditorOps::OutsideWrite write(model, &note);
        ModelContext& ctx = model.context();
        ctx.processPendingChanges();
        model.withoutUndo([&] { ctx.insert(std::make_unique<NoteVersion>(note)); });
        model.withUndoGroup(QStringLiteral("Restore Version"), [&] {
            note.setTitle(title);
            note.setBlocks(restored);
        });
    }
    model.deskChanged();
    const Calendar& calendar = model.calendar();
    QPointer<AppModel> weak(&model);
    model.showToast(QStringLiteral("Restored version from ") + Shorthand::time(created, calendar, calendar.locale()),
        QStringLiteral("Undo"), [weak] {
            if (weak)
                weak->undo();
        });
    return true;
}

} // namespace VersionHistory
