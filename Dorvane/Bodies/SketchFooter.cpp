/*
 * Binds the shared ink toolbar to one sketch sticky by filling in the toolbar's host callbacks.
 * The tool is read from and written to InkToolStore by sticky id, while ink and clearing go
 * through SketchOperations. The toolbar is brought up to date by the toolChanged and objectChanged
 * signals, each filtered to this sticky.
 */
#include "Bodies/SketchFooter.h"

#include "Model/AppModel.h"
#include "Model/InkTool.h"
#include "Model/SketchOperations.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"
#include "UI/InkToolbar.h"

#include <QHBoxLayout>

SketchInkDots::SketchInkDots(AppModel& model, const QUuid& stickyID, QWidget* parent)
    : QWidget(parent), m_id(stickyID), m_model(model)
{
    setAttribute(Qt::WA_TranslucentBackground);
    const Sticky* sticky = model.sticky(stickyID);
    InkToolbar::Host host;
    host.tool = [id = stickyID] { return InkToolStore::shared().tool(id); };
    host.setTool = [id = stickyID](const InkTool& tool) { InkToolStore::shared().setTool(tool, id); };
    host.setInk = [this](quint32 ink) { setInk(ink); };
    // A sticky that is not found still gets a usable toolbar, tinted for lemon paper.
    host.tint = inkColor(sticky ? sticky->color() : PaperColor::lemon);
    host.canClear = true;
    host.clear = [this] { clearSketch(); };

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sideInset, 0, sideInset, bottomInset);
    // The host is moved into the toolbar, so every callback and flag has to be set before this
    // line.
    m_toolbar = new InkToolbar(std::move(host), this);
    row->addWidget(m_toolbar);

    connect(&InkToolStore::shared(), &InkToolStore::toolChanged, this, [this](const QUuid& changed) {
        if (changed == m_id)
            m_toolbar->refresh();
    });
    connect(&model.context(), &ModelContext::objectChanged, this, [this](PersistentObject* object, int attribute) {
        auto* changed = dynamic_cast<Sticky*>(object);
        if (changed && changed->uuid() == m_id && attribute == Sticky::Attr::inkRaw)
            refresh();
    });
    refresh();
}

void SketchInkDots::refresh()
{
    if (const Sticky* sticky = m_model.sticky(m_id))
        m_toolbar->setInk(sticky->inkRaw());
}

void SketchInkDots::setTint(const Theme::DynamicColor& tint)
{
    m_toolbar->setTint(tint);
}

// Writes to the sticky alone; the toolbar's own ink follows when the inkRaw change arrives and
// refresh reads it back.
void SketchInkDots::setInk(quint32 ink)
{
    AppModel& model = m_model;
    if (Sticky* sticky = model.sticky(m_id))
        SketchOperations::setInk(model, *sticky, ink);
}

void SketchInkDots::clearSketch()
{
    AppModel& model = m_model;
    if (Sticky* sticky = model.sticky(m_id))
        SketchOperations::clearSketch(model, *sticky);
}
