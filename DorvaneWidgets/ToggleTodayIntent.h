#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

class WidgetNotice;

// A tick made in the Today widget. It never touches the app's data: it leaves an action file in
// the shared container and posts the notice; the app applies the action.
struct ToggleTodayIntent {
    static constexpr char title[] = "Tick Today Item";

    QString item; // the Today item's id, upper-case
    bool done = false; // the state to set

    static ToggleTodayIntent make(const QUuid& item, bool done);

    // Nothing happens for an `item` that is not an id. A file that cannot be written is logged,
    // so the tick is not lost without a word; the notice is posted either way. True when the
    // action file was written.
    bool perform(const std::optional<QString>& container, const QDateTime& now, WidgetNotice* notice) const;
};
