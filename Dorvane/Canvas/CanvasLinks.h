#pragma once

#include "CanvasCamera.h"
#include "UI/Theme.h"
#include "UuidKey.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QUuid>

#include <optional>
#include <utility>

class AppModel;
class QPainter;

// Source and target card of a link: the source's text names the target, or the source is a
// sticky showing the target note. Links are derived on every redraw, never stored.
using CardLink = std::pair<QUuid, QUuid>;

// A card as a link drop sees it: its frame in canvas coordinates, following a move under way.
struct LinkDropCard {
    QUuid id;
    bool isNote = false;
    QRectF frame;
    bool operator==(const LinkDropCard&) const = default;
};

// The live link of a drag, in view coordinates: from the source card's centre to the pointer.
struct LiveLink {
    QPointF from;
    QPointF to;
    bool operator==(const LiveLink&) const = default;
};

namespace CanvasLinks {

// The links among the cards `cardIds` (the whole card list, drawn or not). A wiki link names the
// first note of the model's list whose title, trimmed of spaces and tabs, matches its text
// without regard to case, hidden notes included; a link whose ends are not both cards is
// dropped; a note linking to itself gives none. Order carries no meaning.
QList<CardLink> between(AppModel& model, const QList<QUuid>& cardIds);

// Each card's centre in view coordinates; the first card with an id keeps its entry.
UuidHash<QPointF> centres(const QList<std::pair<QUuid, QRectF>>& frames, const CanvasCamera& camera);

// One cubic from p to q leaving and entering horizontally, both control points on the
// vertical through the middle.
QPainterPath curve(QPointF p, QPointF q);

// Draws the links whose ends both have a centre as dashed tertiary curves, then the live link
// in the accent colour. Nothing here is hit: clicks reach the cards and background beneath.
void paint(QPainter& painter, const QList<CardLink>& links, const UuidHash<QPointF>& centres,
    const std::optional<LiveLink>& live, Theme::Appearance appearance);

// Whether a link dragged out of `source` would land on `card` at the canvas point q: only
// another note card whose frame holds q. Also how a card shows itself as the drop target.
bool isDropTarget(const LinkDropCard& card, const QUuid& source, QPointF q);
// The first card of the list that is a drop target for q; none on empty canvas, a sticky or
// the source card itself.
std::optional<QUuid> dropTarget(const QList<LinkDropCard>& cards, const QUuid& source, QPointF q);

enum class DropOutcome : int {
    nothing = 0,      // no target: silently nothing
    linked = 1,       // written, or already there
    untitled = 2,     // the target has no title to link to (toast)
    refused = 3,      // the model refused (toast)
};

// Ends a link drag on `target`: writes [[title]] into the source note as one "Link Notes" step,
// or shows why it could not.
DropOutcome drop(AppModel& model, const QUuid& source, const std::optional<QUuid>& target);

} // namespace CanvasLinks
