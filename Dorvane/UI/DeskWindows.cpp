/*
 * Holds the one registered pad factory, unowned and null until set, and finds a model's desk by
 * dynamic_cast.
 */
#include "UI/DeskWindows.h"

#include "Model/AppModel.h"

namespace {
PadWindowFactory* g_padFactory = nullptr;
} // namespace

PadWindowFactory* PadWindowFactory::shared()
{
    return g_padFactory;
}

void PadWindowFactory::setShared(PadWindowFactory* factory)
{
    g_padFactory = factory;
}

DeskWindows* DeskWindows::of(AppModel& model)
{
    return dynamic_cast<DeskWindows*>(model.desk());
}
