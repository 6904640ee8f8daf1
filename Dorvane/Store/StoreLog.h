#pragma once

#include <QLoggingCategory>

// The store logs in the app's category "app".
Q_DECLARE_LOGGING_CATEGORY(storeLog)
