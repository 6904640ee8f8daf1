#pragma once

#include "WidgetFamily.h"

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>

#include <optional>

// One widget the user placed on the desktop: which widget, its size, the screen it is on and
// its top-left corner there (global logical pixels).
struct WidgetPlacement {
    QString kind; // TodayView::kind or UpNextView::kind
    WidgetFamily family = WidgetFamily::small;
    QString screen;
    QPoint topLeft;
    bool operator==(const WidgetPlacement&) const = default;
};

// The placed widgets, kept in "dorvane/widgets.json" in the user's configuration folder so they
// come back where they were.
namespace WidgetPlacements {

QString defaultPath();
QByteArray encode(const QList<WidgetPlacement>& placements);
// Entries that do not read (unknown kind or family, missing numbers) are left out; none when
// the bytes are not such a file at all.
std::optional<QList<WidgetPlacement>> decode(const QByteArray& bytes);
// An empty list for a missing file; a file that does not read is said in the log and read as
// empty.
QList<WidgetPlacement> load(const QString& path);
// Atomically; false with the reason when nothing was written.
bool save(const QList<WidgetPlacement>& placements, const QString& path, QString* error = nullptr);

} // namespace WidgetPlacements
