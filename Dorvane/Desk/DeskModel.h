#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>

class AppModel;
class DesktopSet;
class Pad;
class Sticky;

// The app model's desk look-ups and bookkeeping the desk windows rely on, in one place.
namespace DeskModel {

QList<Sticky*> looseStickies(const AppModel& model);
// By ascending order in the pad, ties in list order; the first is the top sheet.
QList<Sticky*> sheets(const AppModel& model, const Pad& pad);
QString displayTitle(const AppModel& model, const Sticky& sticky);
DesktopSet* activeSet(const AppModel& model);
// Stores the frame; a loose expanded sticky also takes the frame's size when it changed.
void recordFrame(AppModel& model, const QUuid& id, const std::optional<QString>& display, const QRectF& rect);
// Gives the sticky or pad the highest rank and restacks the desk.
void bringToFront(AppModel& model, const QUuid& id);
void toggleCollapsed(AppModel& model, Sticky& sticky);

} // namespace DeskModel
