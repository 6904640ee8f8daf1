/*
 * Changes the list of blocks as a whole: ticking and folding, adding, removing and moving. A
 * to-do's subtasks are what Checklist::descendants finds for it, and subtreeSize and moveBlock
 * treat them as one run with their parent. Both move commands work out a target block and leave
 * the moving to moveBlock, which places the run before that target, or at the end without one. The
 * edits go through commit as lambdas.
 */
#include "Editor/EditorDoc.h"

#include "Checklist.h"
#include "Markdown.h"
#include "Model/AppModel.h"
#include "Model/DatabaseOps.h"
#include "Model/EditorOps.h"
#include "Store/Database.h"

namespace {

bool isEmptyParagraph(const BlockData& block)
{
    return block.kind == BlockKind::paragraph && block.text.isEmpty();
}

} // namespace

int EditorDoc::subtreeSize(int index) const
{
    if (index < 0 || index >= m_blocks.size() || !m_blocks.at(index).isTask())
        return 0;
    return int(Checklist::descendants(m_blocks, index).size());
}

void EditorDoc::tick(const QUuid& block)
{
    const std::optional<int> index = blockIndex(block);
    if (!index)
        return;
    // Filled inside the lambda with a copy of the text of the to-do that toggle reports; it stays
    // empty, and no toast shows, when toggle reports none.
    std::optional<QString> completed;
    commit(QStringLiteral("Tick"), std::nullopt, std::nullopt, [&](QList<BlockData>& blocks) {
        if (const std::optional<int> done = Checklist::toggle(blocks, *index))
            completed = blocks[*done].text;
    });
    if (completed)
        m_model.showToast(QStringLiteral("All subtasks done — “%1” completed").arg(Markdown::plain(*completed)));
}

void EditorDoc::toggleFold(const QString& undoName, int index)
{
    if (index < 0 || index >= m_blocks.size())
        return;
    commit(undoName, std::nullopt, std::nullopt,
        [&](QList<BlockData>& blocks) { blocks[index].folded = !blocks[index].folded; });
}

void EditorDoc::removeBlock(const QString& undoName, const std::optional<QUuid>& focus, std::optional<int> caret,
    int index)
{
    if (index < 0 || index >= m_blocks.size())
        return;
    // Takes out this one block; a to-do's subtasks stay in the list.
    commit(undoName, focus, caret, [&](QList<BlockData>& blocks) { blocks.removeAt(index); });
}

void EditorDoc::setDatabaseView(const QString& undoName, const std::optional<QUuid>& focus,
    std::optional<int> caret, int index, const QString& view)
{
    if (index < 0 || index >= m_blocks.size())
        return;
    commit(undoName, focus, caret, [&](QList<BlockData>& blocks) { blocks[index].databaseView = view; });
}

void EditorDoc::addBlock(BlockKind kind)
{
    // No database is made for a note the commit would refuse.
    if (!isLive())
        return;
    BlockData fresh = BlockData::make(kind);
    if (kind == BlockKind::database) {
        Database* database = m_model.databaseOps().createDatabase(QStringLiteral("Untitled"));
        if (!database)
            return;
        fresh.databaseID = database->uuid();
        fresh.databaseView = QStringLiteral("table");
    }
    // The list ends with an empty paragraph afterwards, and an empty one already there is
    // replaced: "A" and an empty block become "A", the new block and one empty block.
    const BlockData after = emptyParagraph();
    const std::optional<QUuid> focus = kind == BlockKind::todo ? std::optional(fresh.id) : std::nullopt;
    commit(kindName(kind), focus, std::nullopt, [&](QList<BlockData>& blocks) {
        if (!blocks.isEmpty() && isEmptyParagraph(blocks.last()))
            blocks.removeLast();
        blocks << fresh << after;
    });
}

void EditorDoc::appendBlock()
{
    // An empty paragraph at the end is focused again, so repeated calls don't pile up blank
    // blocks.
    if (!m_blocks.isEmpty() && isEmptyParagraph(m_blocks.last())) {
        m_ops.ui().focus(m_blocks.last().id, std::nullopt);
        return;
    }
    const BlockData after = emptyParagraph();
    commit(QStringLiteral("New Block"), after.id, std::nullopt, [&](QList<BlockData>& blocks) { blocks << after; });
}

void EditorDoc::moveBlock(const QUuid& block, const std::optional<QUuid>& target)
{
    const std::optional<int> index = blockIndex(block);
    if (!index || target == block)
        return;
    QList<int> moving{*index};
    if (m_blocks.at(*index).isTask())
        moving << Checklist::descendants(m_blocks, *index);
    if (target) {
        // A block never goes into its own subtree.
        const std::optional<int> at = blockIndex(*target);
        if (at && moving.contains(*at))
            return;
    }
    commit(QStringLiteral("Move Block"), std::nullopt, std::nullopt, [&](QList<BlockData>& blocks) {
        QList<BlockData> moved;
        for (int j : std::as_const(moving))
            moved << blocks[j];
        // Removed from the back, so the smaller indexes still point at the right blocks.
        for (auto j = moving.crbegin(); j != moving.crend(); ++j)
            blocks.removeAt(*j);
        qsizetype at = blocks.size();
        if (target) {
            // The target is looked up again by id, since the removal shifts indexes. Moving A
            // before D in A B C D leaves B C D, finds D at 2 and gives B C A D.
            const auto found = std::find_if(blocks.cbegin(), blocks.cend(), [&](const BlockData& b) { return b.id == *target; });
            if (found != blocks.cend())
                at = found - blocks.cbegin();
        }
        for (const BlockData& b : std::as_const(moved))
            blocks.insert(at++, b);
    });
}

void EditorDoc::moveUp(const QUuid& block)
{
    const std::optional<int> index = blockIndex(block);
    if (!index || *index == 0)
        return;
    const int depth = m_blocks.at(*index).indent;
    // Deeper blocks are stepped over: with indents 0, 1, 1, 0, moving the last one up puts it
    // before the first.
    for (int j = *index - 1; j >= 0; --j) {
        if (m_blocks.at(j).indent <= depth) {
            moveBlock(block, m_blocks.at(j).id);
            return;
        }
    }
}

void EditorDoc::moveDown(const QUuid& block)
{
    const std::optional<int> index = blockIndex(block);
    if (!index)
        return;
    const int next = *index + subtreeSize(*index) + 1;
    if (next >= m_blocks.size())
        return;
    // The block goes past its next neighbour's whole subtree. With one subtask under the block at
    // 0 and two under the neighbour, next is 2 and after is 5.
    const int after = next + subtreeSize(next) + 1;
    moveBlock(block, after < m_blocks.size() ? std::optional(m_blocks.at(after).id) : std::nullopt);
}
