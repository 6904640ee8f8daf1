/*
 * Keeps the two registered factories as plain pointers, null until set; replacing one deletes
 * nothing, so ownership stays with whoever registered it.
 */
#include "UI/StickyBodyHost.h"

namespace {
StickyBodyFactory* g_factory = nullptr;
PlanBodyFactory* g_planFactory = nullptr;
} // namespace

StickyBodyFactory* StickyBodyFactory::shared()
{
    return g_factory;
}

void StickyBodyFactory::setShared(StickyBodyFactory* factory)
{
    g_factory = factory;
}

PlanBodyFactory* PlanBodyFactory::shared()
{
    return g_planFactory;
}

void PlanBodyFactory::setShared(PlanBodyFactory* factory)
{
    g_planFactory = factory;
}
