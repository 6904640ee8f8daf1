#include "Bodies/StickyBodies.h"

#include "Bodies/RichTextEditor.h"
#include "Bodies/SketchBody.h"
#include "Bodies/SketchFooter.h"
#include "Model/AppModel.h"
#include "Store/Sticky.h"

StickyBodies::StickyBodies(RichTextView::ActionsMenu actionsMenu) : m_actionsMenu(std::move(actionsMenu)) {}

QWidget* StickyBodies::createBody(const QUuid& stickyID, PanelUI& ui, QWidget* parent)
{
    const Sticky* sticky = AppModel::shared().sticky(stickyID);
    if (!sticky)
        return nullptr;
    switch (sticky->kind()) {
    case StickyKind::text:
        return new RichTextEditor(stickyID, ui, m_actionsMenu, parent);
    case StickyKind::draw:
        return new SketchBody(stickyID, parent);
    case StickyKind::list:
    case StickyKind::linked:
        return nullptr;
    }
    return nullptr;
}

QWidget* StickyBodies::createFooter(const QUuid& stickyID, QWidget* parent)
{
    const Sticky* sticky = AppModel::shared().sticky(stickyID);
    if (sticky && sticky->kind() == StickyKind::draw)
        return new SketchInkDots(stickyID, parent);
    return nullptr;
}
