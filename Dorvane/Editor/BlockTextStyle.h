#pragma once

#include "BlockData.h"
#include "UI/Theme.h"

#include <QFont>
#include <QList>
#include <QString>

#include <optional>

class QTextCharFormat;
class QTextDocument;

// How a text block looks: the kind's font and fixed line height, the dimmed colours of quotes
// and finished to-dos, and the marks typed into the text (bold, italic, #tags, [[wiki links]]).
// The marks stay in the text as typed; only display formats change. Main thread only.
namespace BlockTextStyle {

struct Metrics {
    QFont font;
    int lineHeight = 0; // every line of the block is exactly this tall
    int minHeight = 0;  // an empty block's view
};
const Metrics& metrics(BlockKind kind);

// What a styling pass depends on: an equal key means the view's formats are current.
struct Key {
    BlockKind kind = BlockKind::paragraph;
    QString text;
    bool done = false;
    bool operator==(const Key&) const = default;
};

// The marks found in one text, in UTF-16 ranges [start, end).
struct Marks {
    struct Range {
        int start = 0;
        int end = 0;
        bool operator==(const Range&) const = default;
    };
    struct Link {
        Range range;
        QString href;
    };
    QList<Link> links;
    QList<Range> tags;
    QList<Range> bold;   // the text between the asterisks
    QList<Range> italic; // the same
    QList<Range> dimmed; // brackets and asterisks
};
// Found once per distinct text and kept for the next view that shows it.
const Marks& marks(const QString& text);

inline const QString wikiScheme = QStringLiteral("dorvane-wiki:");
// The link value of a title, and the title back from a link value (none for another scheme).
QString wikiHref(const QString& title);
std::optional<QString> wikiTitle(const QString& href);

// The formats of new typing for a block of this kind.
QTextCharFormat baseFormat(BlockKind kind, bool done, Theme::Appearance appearance);
// Styles the document's whole text in one edit: base formats first, then the marks.
void apply(QTextDocument& document, BlockKind kind, bool done, Theme::Appearance appearance);
// The one run of characters that turns `before` into `after`: from `at`, `removed` characters
// of `before` gave way to `typed` characters of `after`; both ends around it are shared.
struct Edit {
    qsizetype at = 0;
    qsizetype removed = 0;
    qsizetype typed = 0;
};
Edit editBetween(const QString& before, const QString& after);

// Whether typing that turned the styled `before` into the document's `after` left its formats
// current: every mark of `after` is one of `before`, moved by the edit, none touches it, and the
// few characters typed have the base format. Lines typed in (new blocks) need the styling.
bool typingKeepsStyle(const QTextDocument& document, const QString& before, const QString& after,
    const QTextCharFormat& base);

} // namespace BlockTextStyle
