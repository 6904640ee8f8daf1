#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A modal warning that blocks until the user answers.
struct WarningAlert {
    QString message;
    QString informativeText;
    QStringList buttons; // in order; the first is the default

    bool operator==(const WarningAlert&) const = default;
};

class WarningAlertService {
public:
    virtual ~WarningAlertService() = default;
    // Brings the app to the front and shows the alert; the index of the button pressed, none
    // when the alert was closed without one.
    virtual std::optional<qsizetype> run(const WarningAlert& alert) = 0;
};
