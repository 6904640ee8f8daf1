/*
 * Keeps one set of hooks for the whole process, built on first use.
 */
#include "Desk/DeskHooks.h"

DeskHooks& DeskHooks::shared()
{
    static DeskHooks hooks;
    return hooks;
}
