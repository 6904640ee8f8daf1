/*
 * Defines the category under the name that logging rules match.
 */
#include "StoreLog.h"

Q_LOGGING_CATEGORY(storeLog, "com.brenvik.dorvane.app")
