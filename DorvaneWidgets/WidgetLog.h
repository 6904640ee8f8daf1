#pragma once

#include <QLoggingCategory>

// The widget program's own log category, so its lines are told apart from the app's.
Q_DECLARE_LOGGING_CATEGORY(logWidgets)
