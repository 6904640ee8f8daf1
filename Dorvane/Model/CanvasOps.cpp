#include "Model/CanvasOps.h"

#include "Model/AppModel.h"
#include "Model/EditorOps.h"
#include "Model/ModelServices.h"
#include "Model/NotesUI.h"
#include "Store/Note.h"

namespace CardSelection {

UuidSet afterClick(const UuidSet& selection, const QUuid& card, bool ctrl)
{
    if (!ctrl)
        return UuidSet{card};
    UuidSet result = selection;
    if (!result.remove(card))
        result.insert(card);
    return result;
}

UuidSet atDragStart(const UuidSet& selection, const QUuid& card, bool ctrl)
{
    if (selection.contains(card))
        return selection;
    if (!ctrl)
        return UuidSet{card};
    UuidSet result = selection;
    result.insert(card);
    return result;
}

QPointF moveBy(QPointF translation, double zoom)
{
    return translation / zoom;
}

} // namespace CardSelection

bool CanvasOps::finishMove(const QList<CanvasCardPlace>& cards, const UuidSet& moved, QPointF by)
{
    if (by == QPointF(0, 0) || moved.isEmpty())
        return false;
    QList<AppModel::CardPoint> others;
    QList<AppModel::CardPoint> moves;
    for (const CanvasCardPlace& card : cards) {
        if (moved.contains(card.id))
            moves.append({card.id, card.origin + by});
        else
            others.append({card.id, card.origin});
    }
    if (moves.isEmpty())
        return false;
    // The moved cards are left out: undoing the move gives them back their automatic slot.
    m_model.placeCards(others);
    m_model.moveCards(moves, QStringLiteral("Move"));
    return true;
}

void CanvasOps::open(const QUuid& card, bool isNote)
{
    if (isNote) {
        m_model.editorOps().ui().setFilter(NotesFilter::all());
        m_model.showNote(card);
    } else if (DeskService* desk = m_model.desk()) {
        desk->focus(card);
    }
}

QList<CardMenuItem> CanvasOps::menu(const QUuid& card, bool isNote, const UuidSet& selection) const
{
    QList<CardMenuItem> items;
    items.append({CardMenuItem::Kind::open, QStringLiteral("Open"), {card}, {}, false});

    QList<QUuid> targets{card};
    if (selection.contains(card) && selection.size() > 1) {
        targets.clear();
        for (const UuidKey& id : selection)
            targets.append(id);
    }
    items.append({CardMenuItem::Kind::hide, hideTitle(targets.size()), targets, {}, false});

    const Note* note = isNote ? m_model.note(card) : nullptr;
    if (!note || m_model.isNoteLocked(*note))
        return items;
    const QStringList links = m_model.outgoingLinks(*note);
    if (!links.isEmpty()) {
        items.append({CardMenuItem::Kind::divider, {}, {}, {}, false});
        for (const QString& link : links)
            items.append({CardMenuItem::Kind::unlink, unlinkTitle(link), {card}, link, false});
    }
    items.append({CardMenuItem::Kind::divider, {}, {}, {}, false});
    items.append({CardMenuItem::Kind::deleteNote, QStringLiteral("Delete Note"), {card}, {}, true});
    return items;
}

void CanvasOps::perform(const CardMenuItem& item, bool isNote, UuidSet& selection)
{
    switch (item.kind) {
    case CardMenuItem::Kind::open:
        if (!item.targets.isEmpty())
            open(item.targets.first(), isNote);
        break;
    case CardMenuItem::Kind::hide:
        m_model.hideFromCanvas(item.targets);
        for (const QUuid& id : item.targets)
            selection.remove(id);
        break;
    case CardMenuItem::Kind::divider:
        break;
    case CardMenuItem::Kind::unlink:
        if (Note* note = item.targets.isEmpty() ? nullptr : m_model.note(item.targets.first()))
            m_model.unlinkNote(*note, item.link);
        break;
    case CardMenuItem::Kind::deleteNote:
        if (item.targets.isEmpty())
            break;
        selection.remove(item.targets.first());
        if (Note* note = m_model.note(item.targets.first()))
            m_model.deleteNote(*note);
        break;
    }
}

QString CanvasOps::hideTitle(qsizetype count)
{
    if (count == 1)
        return QStringLiteral("Hide from Canvas");
    return QStringLiteral("Hide %1 Cards from Canvas").arg(count);
}

QString CanvasOps::unlinkTitle(const QString& link)
{
    return QStringLiteral("Unlink \u201C%1\u201D").arg(link);
}
