/*
 * Turns a note's stored versions into rows to show and puts a chosen one back into the note.
 * `rows` and `restore` both ask `whyNotRestorable`, which decodes the version through `blocks`, so
 * the reason a row shows and the refusal to restore follow one rule. `restore` asks again when
 * called, because the note may have been locked or removed since the rows were built. Nothing is
 * kept between calls.
 */
#include "Model/VersionHistory.h"

#include "Model/AppModel.h"
#include "Model/EditorOps.h"
#include "Model/NoteOps.h"
#include "Shorthand.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/NoteVersion.h"
#include "StoreJson.h"

#include <QLocale>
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
    // The first reason that holds is the one given: a locked note asks to be unlocked even when
    // the version's data is unreadable. The blocks are decoded only once the other two checks have
    // passed.
    if (!EditorOps::isLive(note) || version.noteUUID() != note.uuid())
        return QStringLiteral("This version belongs to a note that is gone.");
    if (model.noteOps().isNoteLocked(note))
        return QStringLiteral("Unlock the note to restore a version.");
    if (!blocks(version))
        return QStringLiteral("This version can’t be read, so it can’t be restored.");
    return {};
}

QList<Row> rows(const AppModel& model, const Note& note, const QDateTime& now)
{
    const Calendar& calendar = model.calendar();
    const QLocale& locale = calendar.locale();
    QList<Row> result;
    for (const NoteVersion* version : model.noteOps().versions(note.uuid())) {
        const QDateTime created = version->created();
        const QString day = locale.toString(calendar.local(created).date(), QStringLiteral("MMM d, yyyy"));
        result.append(Row{version->uuid(), day + QStringLiteral(" at ") + Shorthand::time(created, calendar, locale),
            relative(created, now), whyNotRestorable(model, note, *version)});
    }
    return result;
}

namespace {

QString agoCount(qint64 amount, const QString& unit)
{
    return QString::number(amount) + u' ' + unit + (amount == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" ago");
}

// "yesterday", "last week" for one unit; a count of units for more.
QString agoNamed(qint64 amount, const QString& one, const QString& unit)
{
    return amount == 1 ? one : agoCount(amount, unit);
}

} // namespace

// Counts elapsed time, not calendar days, and each division rounds down: "yesterday" means 24 to
// 48 hours ago. 13 days give 13 / 7 = 1, "last week"; 29 days give "4 weeks ago"; 364 days give
// 364 / 30 = 12, "12 months ago".
QString relative(const QDateTime& date, const QDateTime& now)
{
    const qint64 seconds = date.secsTo(now);
    constexpr qint64 minute = 60, hour = 3600, day = 86400;
    // A date after `now` gives negative seconds and reads "now" too, as does an invalid date, for
    // which `secsTo` returns 0.
    if (seconds < 1)
        return QStringLiteral("now");
    if (seconds < minute)
        return agoCount(seconds, QStringLiteral("second"));
    if (seconds < hour)
        return agoCount(seconds / minute, QStringLiteral("minute"));
    if (seconds < day)
        return agoCount(seconds / hour, QStringLiteral("hour"));
    const qint64 days = seconds / day;
    if (days < 7)
        return agoNamed(days, QStringLiteral("yesterday"), QStringLiteral("day"));
    if (days < 30)
        return agoNamed(days / 7, QStringLiteral("last week"), QStringLiteral("week"));
    if (days < 365)
        return agoNamed(days / 30, QStringLiteral("last month"), QStringLiteral("month"));
    return agoNamed(days / 365, QStringLiteral("last year"), QStringLiteral("year"));
}

QString previewText(const BlockData& block)
{
    switch (block.kind) {
    case BlockKind::database:
        return QStringLiteral("Database");
    case BlockKind::drawing:
        return QStringLiteral("Drawing");
    case BlockKind::divider:
        return QString();
    default:
        return block.text;
    }
}

bool restore(AppModel& model, Note& note, const NoteVersion& version)
{
    if (!whyNotRestorable(model, note, version).isEmpty())
        return false;
    QList<BlockData> restored = *blocks(version);
    // A version can decode to no blocks at all; the note then gets one empty paragraph rather than
    // an empty list.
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
        // The snapshot is taken from the note before its title and blocks are overwritten. It goes
        // in outside undo, so undoing the restore leaves it in the history.
        model.withoutUndo([&] { ctx.insert(std::make_unique<NoteVersion>(note)); });
        model.withUndoGroup(QStringLiteral("Restore Version"), [&] {
            note.setTitle(title);
            note.setBlocks(restored);
        });
    }
    model.deskChanged();
    const Calendar& calendar = model.calendar();
    // The toast's button may be pressed long after this function has returned; if the model is
    // gone by then, the press does nothing.
    QPointer<AppModel> weak(&model);
    model.showToast(QStringLiteral("Restored version from ") + Shorthand::time(created, calendar, calendar.locale()),
        QStringLiteral("Undo"), [weak] {
            if (weak)
                weak->undo();
        });
    return true;
}

} // namespace VersionHistory
