#pragma once

#include <QLoggingCategory>

// The app's log categories, named from its identifier. A message the design logs at error level
// goes out as a warning, one at fault level as critical.
Q_DECLARE_LOGGING_CATEGORY(logApp)
Q_DECLARE_LOGGING_CATEGORY(logData)
