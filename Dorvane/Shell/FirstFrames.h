#pragma once

#include <QObject>

#include <functional>

// Runs `work` once the windows shown so far are on screen: every visible top-level window has had
// its first expose and the paint that answers it, or `boundMs` have passed (a window wholly covered
// by others is never exposed), whichever comes first; at once when no window is waiting. The
// launch puts what the desk's first frame does not need behind this. Works waiting for the same
// frames run in the order they were asked for. Nothing runs if `context` goes first.
void afterFirstFrames(QObject* context, std::function<void()> work, int boundMs = 2000);
