#include "UI/StickyBodyHost.h"

namespace {
StickyBodyFactory* g_factory = nullptr;
} // namespace

StickyBodyFactory* StickyBodyFactory::shared()
{
    return g_factory;
}

void StickyBodyFactory::setShared(StickyBodyFactory* factory)
{
    g_factory = factory;
}
