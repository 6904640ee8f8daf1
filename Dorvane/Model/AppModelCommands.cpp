/*
 * Creates blank stickies, checklists, sketches and pads on command by filling a NewSticky and
 * passing it to addSticky. A missing point is handed on as missing, so the position is then chosen
 * elsewhere. New stickies and checklists also take the focus if there is a desk.
 */
#include "Model/AppModel.h"

#include "Identifier.h"
#include "Model/PadOps.h"
#include "Store/Note.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"


void AppModel::createNewSticky(const std::optional<QPointF>& at, const std::optional<Screens::Screen>& screen)
{
    NewSticky request;
    request.at = at;
    request.screen = screen;
    request.quiet = true;
    Sticky* sticky = addSticky(request);
    if (m_desk)
        m_desk->focus(sticky->uuid());
}

void AppModel::createNewChecklist(const std::optional<QPointF>& at)
{
    // The list starts with one empty row under its own identifier, so there is a row to type into.
    CheckItem row;
    row.id = newIdentifier();
    NewSticky request;
    request.kind = StickyKind::list;
    request.color = PaperColor::mint;
    request.title = QStringLiteral("Checklist");
    request.items = {row};
    request.size = QSizeF(236, 170);
    request.at = at;
    request.quiet = true;
    Sticky* sticky = addSticky(request);
    if (m_desk)
        m_desk->focus(sticky->uuid());
}

void AppModel::createNewSketch(const std::optional<QPointF>& at)
{
    NewSticky request;
    request.kind = StickyKind::draw;
    request.color = PaperColor::lilac;
    request.size = QSizeF(220, 190);
    request.at = at;
    request.quiet = true;
    addSticky(request);
}

// The first sheet has to exist before makePad can turn it into a pad. A click at (100, 200) puts
// that sheet at (100, 234), leaving 34 for the tab.
void AppModel::createNewPad(const std::optional<QPointF>& at)
{
    NewSticky request;
    request.size = QSizeF(236, 140);
    // The pad's name tab sits above its top sheet, so the pad itself starts at the point.
    if (at)
        request.at = *at + QPointF(0, 34);
    request.quiet = true;
    Sticky* sheet = addSticky(request);
    padOps().makePad({sheet}, QStringLiteral("Untitled pad"), std::nullopt);
}
