#include "Editor/EditorDoc.h"

#include "Editor/SlashMenuPresenter.h"
#include "Model/AppModel.h"
#include "Model/DatabaseOps.h"
#include "Model/EditorOps.h"
#include "Model/StickyOps.h"
#include "Regex.h"
#include "Store/Database.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// An open menu closes once its block's text grows past this many user-perceived characters.
constexpr int slashTextLimit = 14;

int perceivedLength(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// A bare command word: "/" and up to twelve word characters (ICU's Unicode \w), nothing else.
bool opensMenu(const QString& text)
{
    const std::optional<Regex::Match> match = cachedRegex(QStringLiteral("/\\w{0,12}")).matchAt(text, 0);
    return match && match->end() == text.size();
}

} // namespace

void EditorDoc::closeSlashMenu()
{
    m_ops.ui().setSlashBlock(std::nullopt);
    if (SlashMenuPresenter* menu = SlashMenuPresenter::shared())
        menu->hide();
}

void EditorDoc::detectSlash(const QUuid& block, const QString& text, bool suppressed, const QRect& caret)
{
    const std::optional<int> index = blockIndex(block);
    if (!index)
        return;
    NotesUI& ui = m_ops.ui();
    if (ui.slashBlock() != block) {
        if (suppressed || m_blocks.at(*index).kind != BlockKind::paragraph || !opensMenu(text))
            return;
        ui.setSlashBlock(block);
    } else if (!text.startsWith(u'/') || perceivedLength(text) > slashTextLimit
        || SlashMenu::filter(text.mid(1)).isEmpty()) {
        closeSlashMenu();
        return;
    }
    // A new query takes the highlight back to the first row.
    ui.setSlashQuery(text.mid(1));
    ui.setSlashIndex(0);
    if (SlashMenuPresenter* menu = SlashMenuPresenter::shared())
        menu->show(*this, caret);
}

void EditorDoc::applySlash(const SlashMenu::Item& item)
{
    NotesUI& ui = m_ops.ui();
    const std::optional<QUuid> block = ui.slashBlock();
    if (!block)
        return;
    if (!blockIndex(*block)) {
        ui.setSlashBlock(std::nullopt);
        return;
    }
    closeSlashMenu();
    // Checked before anything is made: a database, a sticky or a reminder for a note that is
    // gone would outlive the edit that the commit then refuses.
    if (!isLive())
        return;
    slashCommand(item, *block);
}

void EditorDoc::slashCommand(const SlashMenu::Item& item, const QUuid& block)
{
    const int i = *blockIndex(block);
    // Turns the block into that kind with no text; nothing else of it changes.
    const auto turnInto = [&](BlockKind kind, const QString& undoName, std::optional<int> indent = std::nullopt) {
        commit(undoName, block, 0, [&](QList<BlockData>& blocks) {
            blocks[i].kind = kind;
            blocks[i].text.clear();
            if (indent)
                blocks[i].indent = *indent;
        });
    };
    // A block without a text view, and a paragraph after it that takes the caret.
    const auto insertWithParagraph = [&](BlockKind kind, const std::optional<QUuid>& database, const QString& view) {
        const BlockData after = emptyParagraph();
        commit(item.label, after.id, std::nullopt, [&](QList<BlockData>& blocks) {
            blocks[i].kind = kind;
            blocks[i].text.clear();
            if (database) {
                blocks[i].databaseID = database;
                blocks[i].databaseView = view;
            }
            blocks.insert(i + 1, after);
        });
    };
    // Clears the slash text, then sends the note on.
    const auto thenAct = [&](const std::function<void()>& act) {
        commit(kindName(BlockKind::paragraph), block, std::nullopt,
            [&](QList<BlockData>& blocks) { blocks[i].text.clear(); });
        act();
    };

    switch (item.action) {
    case SlashMenu::Action::text:
        return turnInto(BlockKind::paragraph, kindName(BlockKind::paragraph));
    case SlashMenu::Action::heading:
        return turnInto(BlockKind::heading, kindName(BlockKind::heading));
    case SlashMenu::Action::subheading:
        return turnInto(BlockKind::subheading, kindName(BlockKind::subheading));
    case SlashMenu::Action::todo:
        return turnInto(BlockKind::todo, kindName(BlockKind::todo), 0);
    case SlashMenu::Action::subtask: {
        const int depth = i > 0 && m_blocks.at(i - 1).isTask() ? m_blocks.at(i - 1).indent + 1 : 0;
        return turnInto(BlockKind::todo, QStringLiteral("Subtask"), std::clamp(depth, 0, maxIndent));
    }
    case SlashMenu::Action::callout:
        return turnInto(BlockKind::callout, kindName(BlockKind::callout));
    case SlashMenu::Action::quote:
        return turnInto(BlockKind::quote, kindName(BlockKind::quote));
    case SlashMenu::Action::divider:
        return insertWithParagraph(BlockKind::divider, std::nullopt, {});
    case SlashMenu::Action::drawing:
        return insertWithParagraph(BlockKind::drawing, std::nullopt, {});
    case SlashMenu::Action::table:
    case SlashMenu::Action::board: {
        const bool table = item.action == SlashMenu::Action::table;
        Database* database = m_model.databaseOps().createDatabase(table ? QStringLiteral("Table") : QStringLiteral("Board"));
        if (!database)
            return;
        return insertWithParagraph(BlockKind::database, database->uuid(),
            table ? QStringLiteral("table") : QStringLiteral("board"));
    }
    case SlashMenu::Action::sticky:
        return thenAct([&] { m_model.stickyOps().pinNoteToDesktop(*m_note); });
    case SlashMenu::Action::reminder:
        return thenAct([&] { m_model.stickyOps().remindTomorrow(*m_note); });
    }
}

void EditorDoc::addBlockBelow(const QUuid& block)
{
    const std::optional<int> index = blockIndex(block);
    if (!index)
        return;
    const int i = *index;
    const BlockData fresh = emptyParagraph(QStringLiteral("/"));
    commit(QStringLiteral("New Block"), fresh.id, std::nullopt,
        [&](QList<BlockData>& blocks) { blocks.insert(i + 1, fresh); });
    // The new block's text view shows the panel when it takes the focus.
    if (!blockIndex(fresh.id))
        return;
    NotesUI& ui = m_ops.ui();
    ui.setSlashBlock(fresh.id);
    ui.setSlashQuery(QString());
    ui.setSlashIndex(0);
}
