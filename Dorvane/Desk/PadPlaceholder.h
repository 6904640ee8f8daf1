#pragma once

#include "UI/FloatingPanel.h"

class DeskController;
class Pad;

// A pad's window until the pad view comes: its sheets drawn as a stack (or side by side) under a
// name tab, moved by the tab. It names its top sheet like a pad's window does.
class PadPlaceholder : public FloatingPanel {
    Q_OBJECT
public:
    PadPlaceholder(const Pad& pad, DeskController& desk, const QRect& contentRect);

    const QUuid& padID() const { return m_padID; }
    std::optional<QUuid> objectID() const override;

private:
    class Sheets;

    QUuid m_padID;
    QPointer<DeskController> m_desk;
};
