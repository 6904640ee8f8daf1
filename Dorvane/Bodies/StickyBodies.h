#pragma once

#include "Bodies/RichTextView.h"
#include "UI/StickyBodyHost.h"

class AppModel;

// The bodies of stickies by kind, as the sticky view asks for them, and the footer every sticky has.
// A day plan gets the planning feature's body when one is registered, else its checklist.
class StickyBodies : public StickyBodyFactory {
public:
    // `actionsMenu` builds a sticky's actions menu for the end of a text's context menu.
    explicit StickyBodies(AppModel& model, RichTextView::ActionsMenu actionsMenu = {});

    QWidget* createBody(const QUuid& stickyID, PanelUI& ui, QWidget* parent) override;
    QWidget* createFooter(const QUuid& stickyID, QWidget* parent) override;

private:
    AppModel& m_model;
    RichTextView::ActionsMenu m_actionsMenu;
};
