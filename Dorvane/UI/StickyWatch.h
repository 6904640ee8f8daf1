#pragma once

#include <QObject>
#include <QUuid>

#include <functional>

class AppModel;

// Calls back when a stored field of one sticky changes. One connection to the store serves every
// watcher, so a change costs one look-up however many stickies are on the desk. The callback goes
// with its owner.
namespace StickyWatch {

// `attribute` is one of `Sticky::Attr`.
void watch(AppModel& model, const QUuid& stickyID, QObject* owner, std::function<void(int attribute)> callback);

} // namespace StickyWatch
