#pragma once

#include <QUuid>

class PanelUI;
class QWidget;

// The contents of a sticky's paper below its bar: the body of its kind (text, checklist, day plan,
// sketch, linked to-dos) and the footer of chips. The sticky view asks the registered factory for
// them and knows nothing of the kinds; the composition root registers the factory that does.
// Without one the view shows a plain placeholder. Main thread only.
class StickyBodyFactory {
public:
    virtual ~StickyBodyFactory() = default;

    // The body for the sticky as it is now, filling the area it is given; null keeps the placeholder.
    // The view builds a new body when the sticky's kind or day plan changes, never otherwise, so a
    // body keeps its own state (focus, drafts) across every other change.
    virtual QWidget* createBody(const QUuid& stickyID, PanelUI& ui, QWidget* parent) = 0;
    // The footer below the body; null for none. It sizes itself (height for width).
    virtual QWidget* createFooter(const QUuid& stickyID, QWidget* parent) = 0;

    static StickyBodyFactory* shared();
    // The owner clears it (null) before it goes.
    static void setShared(StickyBodyFactory* factory);
};

// The body of a day-plan sticky, which the planning feature provides. Until one is registered a
// day plan shows as the checklist it also is. Main thread only.
class PlanBodyFactory {
public:
    virtual ~PlanBodyFactory() = default;
    virtual QWidget* createPlanBody(const QUuid& stickyID, PanelUI& ui, QWidget* parent) = 0;

    static PlanBodyFactory* shared();
    // The owner clears it (null) before it goes.
    static void setShared(PlanBodyFactory* factory);
};
