/*
 * Defines the app and data log categories used for warnings.
 */
#include "Log.h"

Q_LOGGING_CATEGORY(logApp, "com.brenvik.dorvane.app")
Q_LOGGING_CATEGORY(logData, "com.brenvik.dorvane.data")
