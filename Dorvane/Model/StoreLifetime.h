#pragma once

class AppModel;

// What becomes of the store and the desk file at the two ends of a run.
namespace StoreLifetime {

// Drops the frames and ranks of stickies and pads the store no longer has, so the desk file
// does not grow forever. Only while nothing can bring them back (at launch and at quit), and
// never while the store failed: the fallback knows none of the user's windows.
void pruneDeviceState(AppModel& model);

// The last act of a quit: prunes, saves, and closes the store so its main file alone holds
// everything and the lock is gone. Saving fails (and says so) from then on.
void closeStore(AppModel& model);

} // namespace StoreLifetime
