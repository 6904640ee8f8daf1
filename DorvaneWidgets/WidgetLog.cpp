/*
 * Defines the one `logWidgets` category that the header declares.
 */
#include "WidgetLog.h"

Q_LOGGING_CATEGORY(logWidgets, "com.brenvik.dorvane.widgets")
