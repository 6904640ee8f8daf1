#pragma once

#include "UI/StickyBodyHost.h"

// The bodies and footers of stickies by kind, registered by the composition root.
class StickyBodies : public StickyBodyFactory {
public:
    QWidget* createBody(const QUuid& stickyID, PanelUI& ui, QWidget* parent) override;
    QWidget* createFooter(const QUuid& stickyID, QWidget* parent) override;
};
