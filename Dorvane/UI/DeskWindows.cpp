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

DeskWindows* DeskWindows::shared()
{
    return dynamic_cast<DeskWindows*>(AppModel::shared().desk());
}
