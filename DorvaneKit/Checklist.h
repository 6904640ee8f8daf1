#pragma once

#include <QList>

#include <algorithm>
#include <concepts>
#include <optional>

// A checklist row: sticky checklist items and a note's blocks both qualify. Only task rows
// take part in trees; a non-task row (a paragraph between to-dos) separates them.
template <typename Row>
concept Tickable = requires(Row& row, const Row& constRow) {
    { row.done } -> std::same_as<bool&>;
    { row.indent } -> std::same_as<int&>;
    { constRow.isTask() } -> std::convertible_to<bool>;
};

// Tree operations over a flat list whose nesting is the rows' indents. Every index a caller
// passes names an existing row.
namespace Checklist {

struct Progress {
    int done = 0;
    int total = 0;

    bool operator==(const Progress&) const = default;
};

// The rows directly below i that are tasks indented deeper than i, ascending.
template <Tickable Row>
QList<int> descendants(const QList<Row>& rows, int i)
{
    QList<int> out;
    const int depth = rows[i].indent;
    for (int j = i + 1; j < rows.size() && rows[j].isTask() && rows[j].indent > depth; ++j)
        out.append(j);
    return out;
}

// The nearest earlier task with a smaller indent; a non-task row on the way means none.
template <Tickable Row>
std::optional<int> parent(const QList<Row>& rows, int i)
{
    const int depth = rows[i].indent;
    if (depth <= 0)
        return std::nullopt;
    for (int j = i - 1; j >= 0; --j) {
        if (!rows[j].isTask())
            return std::nullopt;
        if (rows[j].indent < depth)
            return j;
    }
    return std::nullopt;
}

// Done and total over all levels below a task row; none without subtasks.
template <Tickable Row>
std::optional<Progress> progress(const QList<Row>& rows, int i)
{
    if (!rows[i].isTask())
        return std::nullopt;
    const QList<int> below = descendants(rows, i);
    if (below.isEmpty())
        return std::nullopt;
    Progress result{0, int(below.size())};
    for (int j : below)
        result.done += rows[j].done ? 1 : 0;
    return result;
}

// Flips row i, carries the new state down to every subtask, then settles each ancestor from
// its subtasks. Returns the outermost ancestor this toggle completed, for the "finished" notice.
template <Tickable Row>
std::optional<int> toggle(QList<Row>& rows, int i)
{
    const bool value = !rows[i].done;
    rows[i].done = value;
    for (int j : descendants(rows, i))
        rows[j].done = value;

    std::optional<int> completed;
    for (auto p = parent(rows, i); p; p = parent(rows, *p)) {
        const QList<int> below = descendants(rows, *p);
        const bool allDone = std::all_of(below.begin(), below.end(), [&](int j) { return rows[j].done; });
        if (allDone && !rows[*p].done) {
            rows[*p].done = true;
            completed = *p;
        } else if (!allDone && rows[*p].done) {
            rows[*p].done = false;
        }
    }
    return completed;
}

// One flag per row: hidden under a folded task, up to the next row at the same or a
// shallower level. A non-task row is never hidden and ends the fold.
template <Tickable Row, typename IsFolded>
    requires std::predicate<IsFolded, int>
QList<bool> hidden(const QList<Row>& rows, IsFolded&& folded)
{
    QList<bool> out;
    out.reserve(rows.size());
    bool folding = false;
    int foldedLevel = 0;
    for (int n = 0; n < rows.size(); ++n) {
        const bool task = rows[n].isTask();
        const int depth = task ? rows[n].indent : -1;
        if (!folding || foldedLevel >= depth) {
            out.append(false);
            folding = task && folded(n);
            foldedLevel = depth;
        } else {
            out.append(true);
        }
    }
    return out;
}

// Moves row i by step levels, at most one deeper than the row above and at most maxLevel;
// its subtasks keep their indents.
template <Tickable Row>
void indent(QList<Row>& rows, int i, int step, int maxLevel)
{
    // Wide arithmetic: an indent read from damaged data may sit near the int limits.
    const qint64 above = i > 0 ? rows[i - 1].indent : -1;
    const qint64 wanted = qint64(rows[i].indent) + step;
    rows[i].indent = int(std::max<qint64>(0, std::min({wanted, above + 1, qint64(maxLevel)})));
}

// Every task row done; a list without tasks is never finished.
template <Tickable Row>
bool allDone(const QList<Row>& rows)
{
    bool anyTask = false;
    for (const Row& row : rows) {
        if (!row.isTask())
            continue;
        if (!row.done)
            return false;
        anyTask = true;
    }
    return anyTask;
}

} // namespace Checklist
