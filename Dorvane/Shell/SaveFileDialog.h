#pragma once

#include "Model/SavePanelService.h"

// The desktop's save dialog. It asks before replacing an existing file.
class SaveFileDialog : public SavePanelService {
public:
    std::optional<QString> chooseSaveFile(const QString& suggestedName, const QString& nameFilter) override;
};
