#pragma once

#include <QString>

#include <optional>

// The platform's save dialog, run modally after the app is activated.
class SavePanelService {
public:
    virtual ~SavePanelService() = default;
    // The path the user chose for a new file of the given type, or none when cancelled.
    // `nameFilter` is a dialog filter such as "PNG image (*.png)".
    virtual std::optional<QString> chooseSaveFile(const QString& suggestedName, const QString& nameFilter) = 0;
};
