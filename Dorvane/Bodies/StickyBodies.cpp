/*
 * Picks the widget for a sticky from its stored kind and builds it under the given parent. Both
 * methods return null when the id finds no sticky, so callers have to check the result.
 */
#include "Bodies/StickyBodies.h"

#include "Bodies/RichTextEditor.h"
#include "Bodies/ChecklistBody.h"
#include "Bodies/LinkedBody.h"
#include "Bodies/SketchBody.h"
#include "Bodies/StickyFooter.h"
#include "Model/AppModel.h"
#include "Store/Sticky.h"

StickyBodies::StickyBodies(AppModel& model, RichTextView::ActionsMenu actionsMenu)
    : m_model(model)
    , m_actionsMenu(std::move(actionsMenu))
{
}

QWidget* StickyBodies::createBody(const QUuid& stickyID, PanelUI& ui, QWidget* parent)
{
    const Sticky* sticky = m_model.sticky(stickyID);
    if (!sticky)
        return nullptr;
    switch (sticky->kind()) {
    case StickyKind::text:
        return new RichTextEditor(m_model, stickyID, ui, m_actionsMenu, parent);
    case StickyKind::draw:
        return new SketchBody(m_model, stickyID, parent);
    case StickyKind::list:
        // A list with a plan day tries the plan factory first. With no factory registered, or one
        // that returns null, control falls through to the plain checklist, so such a list still
        // gets a body.
        if (sticky->planDay()) {
            if (PlanBodyFactory* plans = PlanBodyFactory::shared()) {
                if (QWidget* plan = plans->createPlanBody(stickyID, ui, parent))
                    return plan;
            }
        }
        return new ChecklistBody(m_model, stickyID, ui, parent);
    case StickyKind::linked:
        return new LinkedBody(m_model, stickyID, parent);
    }
    // Reached when the stored kind matches none of the cases above.
    return nullptr;
}

QWidget* StickyBodies::createFooter(const QUuid& stickyID, QWidget* parent)
{
    if (!m_model.sticky(stickyID))
        return nullptr;
    return new StickyFooter(m_model, stickyID, parent);
}
