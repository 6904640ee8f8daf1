#pragma once

#include "BlockData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A note's blocks as Markdown and back, its wiki links, its plain text and the typed
// line-start shortcuts of the block editor. Pure functions that never fail: text that
// fits no rule becomes paragraphs.
namespace Markdown {

struct Document {
    QString title;
    QList<BlockData> blocks;

    bool operator==(const Document&) const = default;
};

// "# " + title, an empty line, then one line per block; ends with a line break.
QString render(const QString& title, const QList<BlockData>& blocks);

// Every parsed block gets a new identifier; without a "# " title line the first block's
// text is the title, and an empty text gives "Untitled".
Document parse(const QString& text);

// The titles written between double square brackets, in order, duplicates kept.
QStringList wikiLinks(const QString& text);

// The text without link brackets, link targets and emphasis markers.
QString plain(const QString& text);

// The kind a block's whole typed text asks for ("[] ", "# ", "> ", ...), if any.
std::optional<BlockKind> shortcut(const QString& text);

// A text with a selection in it, as UTF-16 offsets.
struct Marked {
    QString text;
    int start = 0;
    int end = 0;

    bool operator==(const Marked&) const = default;
};
// Bold ("**") or italic ("*") for the selection [start, end) of a block's text: the marks around
// it, or just inside its ends, are taken away; otherwise the selection is wrapped in them. White
// space at the selection's ends stays outside the marks. An empty
// selection gets an empty pair with the caret between. The selection keeps to the same words.
Marked toggleEmphasis(const QString& text, int start, int end, bool bold);

} // namespace Markdown
