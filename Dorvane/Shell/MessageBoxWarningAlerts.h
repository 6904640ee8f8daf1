#pragma once

#include "Model/WarningAlertService.h"

class QWidget;

// Warning alerts as application-modal message boxes. A button titled "Cancel" answers Escape
// and the window's close button.
class MessageBoxWarningAlerts : public WarningAlertService {
public:
    explicit MessageBoxWarningAlerts(QWidget* parent = nullptr) : m_parent(parent) {}
    std::optional<qsizetype> run(const WarningAlert& alert) override;

private:
    QWidget* m_parent;
};
