#pragma once

#include "Calendar.h"
#include "CheckItem.h"
#include "Store/Database.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"
#include "Store/TodayItem.h"
#include "Stroke.h"

#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

// The content a first run starts with: one of everything the app can show, ready to insert.

// Midnight at the start of `day` of `month` in now's year of the calendar; a day the month
// lacks becomes the month's last day.
QDateTime sampleDate(int month, int day, const Calendar& calendar, const QDateTime& now);

// The sketch sticky's drawing: three boxes joined by two lines, the third ringed in red.
QList<Stroke> sampleSketchStrokes();

namespace Seed {

// The launch tracker, then the books.
std::vector<std::unique_ptr<Database>> databases(const Calendar& calendar, const QDateTime& now);

// The eight notes in their order; the database blocks show `tracker` and `books`.
std::vector<std::unique_ptr<Note>> notes(const Database& tracker, const Database& books, const QDateTime& now);

// A desk sticky with its top-left offset from the top-left of the main screen's visible frame.
struct DeskSticky {
    std::unique_ptr<Sticky> sticky;
    QPointF offset;
};

// The five desk stickies in their order; the third shows the to-dos of `plan`. Offsets that
// would run off a short visible frame are pulled up.
std::vector<DeskSticky> deskStickies(const Note& plan, const QSizeF& visibleSize, const QDateTime& now);

struct PadWithSheets {
    std::unique_ptr<Pad> pad;
    std::vector<std::unique_ptr<Sticky>> sheets; // top sheet first, not yet in the pad
};

// "Lisbon trip", then the collapsed "Studio".
std::vector<PadWithSheets> pads();

std::vector<std::unique_ptr<TodayItem>> todayItems();

// The Saturday checklist of the desk's list sticky.
QList<CheckItem> saturdayChecklist();

} // namespace Seed
