/*
 * Derives the canvas's link curves from the model, paints them and settles where a dragged link
 * lands. For a redraw, card ids are matched with the note index to give id pairs, frames pass
 * through the camera to give view centres, and painting joins the two by id. A drop tests card
 * frames in canvas coordinates instead, then hands the id it found to the model, which does the
 * writing. Nothing is kept here between calls.
 */
#include "Canvas/CanvasLinks.h"

#include "Model/AppModel.h"
#include "Model/CanvasOps.h"
#include "Model/NoteIndex.h"
#include "Model/NoteOps.h"
#include "Store/Note.h"
#include "Store/Sticky.h"

#include <QPainter>
#include <QPen>

namespace CanvasLinks {

QList<CardLink> between(AppModel& model, const QList<QUuid>& cardIds)
{
    const UuidSet ids(cardIds.begin(), cardIds.end());
    QHash<QString, QUuid> titles;
    for (const Note* note : model.notes()) {
        const QString key = linkKey(note->title());
        // A plain insert would replace the entry, so this check is what lets the first note keep a
        // title that several share.
        if (!titles.contains(key))
            titles.insert(key, note->uuid());
    }

    QList<CardLink> links;
    const NoteIndex& index = model.noteOps().noteIndex();
    for (auto entry = index.linkers.cbegin(); entry != index.linkers.cend(); ++entry) {
        const auto target = titles.constFind(entry.key());
        // The lookup covers all the model's notes, so a title whose first note is not a card gives
        // no link, even if a later note of the same title is one.
        if (target == titles.cend() || !ids.contains(*target))
            continue;
        for (const UuidKey& source : entry.value()) {
            if (source != *target && ids.contains(source))
                links.append({source, *target});
        }
    }
    for (const Sticky* sticky : model.stickies()) {
        const std::optional<QUuid> note = sticky->noteUUID();
        if (note && ids.contains(sticky->uuid()) && ids.contains(*note))
            links.append({sticky->uuid(), *note});
    }
    return links;
}

UuidHash<QPointF> centres(const QList<std::pair<QUuid, QRectF>>& frames, const CanvasCamera& camera)
{
    UuidHash<QPointF> result;
    for (const auto& [id, frame] : frames) {
        if (!result.contains(id))
            result.insert(id, camera.toScreen(frame.center()));
    }
    return result;
}

QPainterPath curve(QPointF p, QPointF q)
{
    // From (0, 0) to (100, 40) the control points are (50, 0) and (50, 40), so the curve is level
    // at both ends.
    const qreal midX = (p.x() + q.x()) / 2;
    QPainterPath path(p);
    path.cubicTo(QPointF(midX, p.y()), QPointF(midX, q.y()), q);
    return path;
}

namespace {

QPen linkPen(const QColor& color, qreal width)
{
    // Flat caps keep a dash at its length; square ones would add half the pen width at each end
    // and eat into the gaps. The width must be above zero, as the pattern divides by it: at 1.5 a
    // dash is 4 / 1.5, about 2.67 widths.
    QPen pen(color, width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    // Qt counts dashes in pen widths; the design's are 4 points on, 4 off.
    pen.setDashPattern({4 / width, 4 / width});
    pen.setDashOffset(0);
    return pen;
}

} // namespace

void paint(QPainter& painter, const QList<CardLink>& links, const UuidHash<QPointF>& centres,
    const std::optional<LiveLink>& live, Theme::Appearance appearance)
{
    // The scene draws card faces with the same painter afterwards, so the pen, brush and
    // antialiasing set here must not outlast the call.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(linkPen(Theme::textTertiary().resolve(appearance), 1.5));
    for (const auto& [source, target] : links) {
        const auto from = centres.constFind(source);
        const auto to = centres.constFind(target);
        if (from != centres.cend() && to != centres.cend())
            painter.drawPath(curve(*from, *to));
    }
    if (live) {
        painter.setPen(linkPen(Theme::accent().resolve(appearance), 2));
        painter.drawPath(curve(live->from, live->to));
    }
    painter.restore();
}

bool isDropTarget(const LinkDropCard& card, const QUuid& source, QPointF q)
{
    // Half-open, like the frame's own extent: a point on the far edge belongs to the next card.
    const QRectF& f = card.frame;
    return card.isNote && card.id != source && q.x() >= f.left() && q.x() < f.right() && q.y() >= f.top()
        && q.y() < f.bottom();
}

std::optional<QUuid> dropTarget(const QList<LinkDropCard>& cards, const QUuid& source, QPointF q)
{
    for (const LinkDropCard& card : cards) {
        if (isDropTarget(card, source, q))
            return card.id;
    }
    return std::nullopt;
}

DropOutcome drop(AppModel& model, const QUuid& source, const std::optional<QUuid>& target)
{
    if (!target)
        return DropOutcome::nothing;
    const Note* note = model.note(target);
    // A target whose note the model no longer finds ends the same way as a blank title, toast
    // included.
    if (!note || trimmedSpacesAndTabs(note->title()).isEmpty()) {
        model.showToast(QStringLiteral("Give that note a title first, then link to it"));
        return DropOutcome::untitled;
    }
    if (!model.canvasOps().linkNotes(source, *target)) {
        model.showToast(QStringLiteral("Couldn\u2019t link those notes"));
        return DropOutcome::refused;
    }
    return DropOutcome::linked;
}

} // namespace CanvasLinks
