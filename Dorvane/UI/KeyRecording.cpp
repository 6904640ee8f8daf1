/*
 * Marks a recording control with a dynamic property on the widget itself, so no list of controls
 * is kept.
 */
#include "UI/KeyRecording.h"

#include <QWidget>

namespace {

constexpr char kRecordingProperty[] = "dorvaneRecordsKeys";

} // namespace

namespace KeyRecording {

void setRecording(QWidget* control, bool recording)
{
    control->setProperty(kRecordingProperty, recording);
}

bool active(const QWidget* focus)
{
    const QWidget* keys = QWidget::keyboardGrabber();
    if (!keys)
        keys = focus;
    // A property never set reads as false.
    return keys && keys->property(kRecordingProperty).toBool();
}

} // namespace KeyRecording
