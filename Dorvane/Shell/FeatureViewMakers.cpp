#include "Shell/FeatureViewMakers.h"

NotePageFactory notePageMaker()
{
    return {};
}

CanvasViewFactory canvasViewMaker()
{
    return {};
}

DatabaseBlockFactory databaseBlockMaker()
{
    return {};
}
