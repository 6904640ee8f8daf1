#pragma once

#include "UI/FeatureViews.h"

#include <functional>

// The makers of the views one feature shows inside another's window, handed to the hosts at launch.

// `toggleLock` runs the page's "Lock Note" and "Remove Lock".
NotePageFactory notePageMaker(std::function<void(Note&)> toggleLock);
CanvasViewFactory canvasViewMaker();
DatabaseBlockFactory databaseBlockMaker();
