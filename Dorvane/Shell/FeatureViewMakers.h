#pragma once

#include "UI/FeatureViews.h"

// The makers of the views one feature shows inside another's window, handed to the hosts at launch.
// An empty maker leaves the host's plain placeholder in place.
NotePageFactory notePageMaker();
CanvasViewFactory canvasViewMaker();
DatabaseBlockFactory databaseBlockMaker();
