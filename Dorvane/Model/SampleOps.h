#pragma once

#include "Screens.h"

class AppModel;
class QRectF;
class QUuid;
class Sticky;
class WarningAlertService;

// The sample stickies, pads and notes: a first run's content and "Restore Sample Notes".
// Reached through `AppModel::sampleOps`.
class SampleOps {
public:
    explicit SampleOps(AppModel& model);
    SampleOps(const SampleOps&) = delete;
    SampleOps& operator=(const SampleOps&) = delete;

    // A first run on this computer fills an empty store with the sample; later runs only
    // remember that the check was made. Offsets come from the main screen of `screens`.
    void seedIfNeeded(const Screens& screens);
    // Asks first; then replaces everything in the store and the desk state with the sample.
    // Cannot be undone.
    void restoreSampleNotes(const Screens& screens);
    // Builds the sample into the store and the desk state, outside the undo history. Without a
    // main screen only the databases and notes are made.
    void seedSamples(const Screens& screens);
    WarningAlertService* warningAlerts() const { return m_warningAlerts; }
    void setWarningAlerts(WarningAlertService* alerts) { m_warningAlerts = alerts; }

private:
    // Stores the sticky's frame with its top left (x, y) from the top left of the screen's
    // visible frame (y downward), and raises it.
    void placeSampleSticky(Sticky& sticky, const Screens::Screen& screen, double x, double y);
    // Stores a frame in stored coordinates on the screen and gives the window the next rank.
    void placeSample(const QUuid& id, const QRectF& frame, const Screens::Screen& screen);

    AppModel& m_model;
    WarningAlertService* m_warningAlerts = nullptr;
};
