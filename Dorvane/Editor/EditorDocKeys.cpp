/*
 * Turns the keystrokes that change a note's block structure into edits: a Markdown shortcut,
 * Return, indenting, and Backspace at the start of a block. The methods find the block by id, work
 * out indexes and texts from m_blocks, then hand commit an undo name, the block and caret to
 * focus, and a lambda that changes the list it is given. An unknown id changes nothing. The
 * captured indexes hold for the list as it stood on entry, so nothing may edit m_blocks between
 * the lookup and the commit.
 */
#include "Editor/EditorDoc.h"

#include "Checklist.h"
#include "Markdown.h"
#include "Model/NoteIndex.h"

#include <algorithm>

namespace {

// Hidden under a folded to-do, each block asked with its own fold.
QList<bool> hiddenBlocks(const QList<BlockData>& blocks)
{
    return Checklist::hidden(blocks, [&](int i) { return blocks[i].folded; });
}

bool hasBlockTextView(BlockKind kind)
{
    return kind != BlockKind::divider && kind != BlockKind::database && kind != BlockKind::drawing;
}

} // namespace

bool EditorDoc::applyShortcut(const QUuid& block, const QString& text)
{
    const std::optional<int> index = blockIndex(block);
    if (!index || m_blocks.at(*index).kind != BlockKind::paragraph)
        return false;
    const std::optional<BlockKind> kind = Markdown::shortcut(text);
    if (!kind)
        return false;
    const int i = *index;
    if (*kind == BlockKind::divider) {
        // A divider has no text to type in, so a new paragraph below takes the focus.
        const BlockData after = emptyParagraph();
        commit(kindName(*kind), after.id, std::nullopt, [&](QList<BlockData>& blocks) {
            blocks[i].kind = BlockKind::divider;
            blocks[i].text.clear();
            blocks.insert(i + 1, after);
        });
        return true;
    }
    commit(kindName(*kind), block, 0, [&](QList<BlockData>& blocks) {
        blocks[i].kind = *kind;
        blocks[i].text.clear();
    });
    return true;
}

void EditorDoc::splitBlock(const QUuid& block, int caret, int selectionLength)
{
    const std::optional<int> index = blockIndex(block);
    if (!index)
        return;
    const int i = *index;
    const BlockData& current = m_blocks.at(i);
    // Return on a blank to-do leaves the list step by step: at indent 2 it goes to 1, then 0, then
    // becomes a paragraph.
    if (current.isTask() && trimmedSpacesAndTabs(current.text).isEmpty()) {
        commit(QStringLiteral("Outdent"), block, 0, [&](QList<BlockData>& blocks) {
            if (blocks[i].indent > 0)
                --blocks[i].indent;
            else
                blocks[i].kind = BlockKind::paragraph;
        });
        return;
    }

    const QString& text = current.text;
    const int start = std::clamp(caret, 0, int(text.size()));
    // The selected text is dropped. With caret 3 and 2 selected in "abcdefg", head is "abc" and
    // the new block gets "fg"; the 64-bit sum cannot overflow before it is cut to the text's
    // length.
    const int end = int(std::min<qint64>(qint64(start) + std::max(selectionLength, 0), text.size()));
    const QString head = text.left(start);
    BlockData fresh = BlockData::make(current.isTask() ? BlockKind::todo : BlockKind::paragraph, text.mid(end));

    int at = i + 1;
    if (current.isTask()) {
        const QList<int> subtasks = Checklist::descendants(m_blocks, i);
        fresh.indent = current.indent;
        // A folded to-do keeps its hidden subtasks: the new one goes after the last of them. An
        // open one gets a first subtask instead, one level deeper.
        if (!subtasks.isEmpty() && current.folded)
            at = subtasks.last() + 1;
        else if (!subtasks.isEmpty())
            fresh.indent = current.indent + 1;
    }
    commit(QStringLiteral("New Block"), fresh.id, 0, [&](QList<BlockData>& blocks) {
        blocks[i].text = head;
        blocks.insert(at, fresh);
    });
}

void EditorDoc::indent(const QUuid& block, int delta)
{
    const std::optional<int> index = blockIndex(block);
    if (!index || !m_blocks.at(*index).isTask())
        return;
    const int i = *index;
    // A to-do can go deeper only with another to-do directly above it.
    if (delta > 0 && (i == 0 || !m_blocks.at(i - 1).isTask()))
        return;
    commit(delta > 0 ? QStringLiteral("Indent") : QStringLiteral("Outdent"), block, std::nullopt,
        [&](QList<BlockData>& blocks) { Checklist::indent(blocks, i, delta, maxIndent); });
}

void EditorDoc::backspaceAtStart(const QUuid& block)
{
    const std::optional<int> index = blockIndex(block);
    if (!index)
        return;
    const int i = *index;
    const BlockData& current = m_blocks.at(i);
    // Backspace first takes away a to-do's levels, then the block's kind; merging starts once it
    // is a plain paragraph.
    if (current.kind != BlockKind::paragraph) {
        if (current.isTask() && current.indent > 0) {
            commit(QStringLiteral("Outdent"), block, 0, [&](QList<BlockData>& blocks) { --blocks[i].indent; });
            return;
        }
        commit(QStringLiteral("Turn into Text"), block, 0, [&](QList<BlockData>& blocks) {
            blocks[i].kind = BlockKind::paragraph;
            blocks[i].done = false;
        });
        return;
    }
    if (i == 0)
        return;
    const QList<bool> hidden = hiddenBlocks(m_blocks);
    int p = i - 1;
    // Folded-away blocks are passed over, so text is not joined to a block the user can't see.
    while (p >= 0 && hidden[p])
        --p;
    if (p < 0)
        return;

    const BlockData& previous = m_blocks.at(p);
    if (previous.kind == BlockKind::database || previous.kind == BlockKind::drawing) {
        if (!current.text.isEmpty())
            return;
        // Asked before the commit, while the block still has a place in the list.
        const std::optional<QUuid> above = neighbour(block, -1);
        commit(QStringLiteral("Delete Block"), above, std::nullopt, [&](QList<BlockData>& blocks) { blocks.removeAt(i); });
        return;
    }
    if (previous.kind == BlockKind::divider) {
        commit(QStringLiteral("Delete Block"), block, 0, [&](QList<BlockData>& blocks) { blocks.removeAt(p); });
        return;
    }
    // The caret lands on the seam: the length of the previous text, taken before the append.
    const int join = int(previous.text.size());
    commit(QStringLiteral("Merge Blocks"), previous.id, join, [&](QList<BlockData>& blocks) {
        blocks[p].text += blocks[i].text;
        blocks.removeAt(i);
    });
}

std::optional<QUuid> EditorDoc::neighbour(const QUuid& block, int direction) const
{
    const std::optional<int> index = blockIndex(block);
    if (!index || direction == 0)
        return std::nullopt;
    const QList<bool> hidden = hiddenBlocks(m_blocks);
    const int step = direction > 0 ? 1 : -1;
    for (int j = *index + step; j >= 0 && j < m_blocks.size(); j += step) {
        if (!hidden[j] && hasBlockTextView(m_blocks.at(j).kind))
            return m_blocks.at(j).id;
    }
    return std::nullopt;
}
