#pragma once

#include "AlertState.h"

#include <QDateTime>
#include <QList>

// The pure logic behind reminders and countdown timers. The caller owns the states,
// hands in now, calendar and locale, and keeps nothing here between calls.
namespace AlertEngine {

// Seconds after which an alarm nobody has dismissed rings again.
inline constexpr int reRingInterval = 300;

// Advances every state to now and returns what happened, in list order. One pass with
// a constant amount of work per state: no calendar, no text, no allocation unless an
// event happens.
QList<AlertEvent> tick(QList<AlertState>& states, const QDateTime& now);

// Marks reminders that fell due more than a minute ago as fired, without events, so
// they do not all ring at once when the app starts.
void settleAtLaunch(QList<AlertState>& states, const QDateTime& now);

} // namespace AlertEngine
