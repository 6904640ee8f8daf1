#pragma once

#include "PaperColor.h"
#include "When.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class Calendar;

// One typed line of shorthand, read: its tags, pad, time shorthand, list and colour.
struct CaptureResult {
    QString text; // the line as typed (for a paste, the joined line)
    QStringList tags;
    std::optional<int> padIndex; // into the pad names the caller passed
    When when;
    std::optional<QStringList> list;
    std::optional<QString> parent; // "Trip: a, b" gives the task "Trip" with subtasks
    std::optional<QString> title;  // only a pasted checklist has one
    PaperColor color = PaperColor::lemon;

    // The line without its time shorthand, tags and pad words.
    const QString& clean() const { return when.rest; }

    bool operator==(const CaptureResult&) const = default;
};

// The capture line parser. Pure functions; the tag colour table is the only shared data.
namespace Capture {

struct PastedChecklist {
    QString title;
    QStringList items;
    bool operator==(const PastedChecklist&) const = default;
};

CaptureResult parse(const QString& line, const QStringList& padNames, const QDateTime& now, const Calendar& calendar);

// The #words of a text without their "#", in order, case and repeats kept.
QStringList tags(const QString& in);
// Lower-case tag word to the paper colour it picks.
const QHash<QString, PaperColor>& tagColors();
// The colour of the first tag that has one.
std::optional<PaperColor> color(const QStringList& forTags);

// Pasted text as clean lines: list markers and check boxes removed, blank lines dropped.
QStringList pasteLines(const QString& text);
// Two or more lines; a first line ending in ":" is the title, otherwise "Pasted list".
std::optional<PastedChecklist> pastedChecklist(const QString& text);
// The paste as one capture line "Title:, a, b" with its items as the list.
std::optional<CaptureResult> pasted(const QString& text);

} // namespace Capture
