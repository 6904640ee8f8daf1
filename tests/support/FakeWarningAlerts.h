#pragma once

#include "Model/WarningAlertService.h"

#include <QList>

// Records every alert and answers with a button chosen by the test (none: closed).
class FakeWarningAlerts : public WarningAlertService {
public:
    QList<WarningAlert> shown;
    std::optional<qsizetype> answer = 0;

    std::optional<qsizetype> run(const WarningAlert& alert) override
    {
        shown << alert;
        return answer;
    }
};
