/*
 * Holds the process-wide pointer to the registered lock, null until set, and the one notices
 * object.
 */
#include "Model/NoteLockService.h"

namespace {
NoteLockService* g_lock = nullptr;
} // namespace

NoteLockService* NoteLockService::shared()
{
    return g_lock;
}

void NoteLockService::setShared(NoteLockService* lock)
{
    g_lock = lock;
}

NoteLockNotices& NoteLockNotices::shared()
{
    static NoteLockNotices notices;
    return notices;
}
