/*
 * Supplies a note's starting block and cuts text into lines; a line of only spaces is kept.
 */
#include "Model/NoteBody.h"

#include <QRegularExpression>

QList<BlockData> emptyNoteBody()
{
    return {BlockData::make(BlockKind::paragraph)};
}

QStringList nonEmptyLines(const QString& text)
{
    static const QRegularExpression breaks(
        QStringLiteral("\\r\\n|[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"));
    return text.split(breaks, Qt::SkipEmptyParts);
}
