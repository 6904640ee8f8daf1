#include "Editor/EditorDoc.h"

#include "Editor/BlockTextStyle.h"
#include "Editor/SlashMenuPresenter.h"
#include "Markdown.h"
#include "Model/AppModel.h"
#include "Model/EditorOps.h"
#include "Model/NoteOps.h"
#include "Store/Clock.h"
#include "Store/Note.h"

#include <QPointer>
#include <QScopedValueRollback>

namespace {

SlashMenuPresenter* g_slashMenu = nullptr;

int wikiLinkCount(const QString& text)
{
    // Most blocks hold no link: skip the parse for them.
    return text.contains(QLatin1String("[[")) ? int(Markdown::wikiLinks(text).size()) : 0;
}

// True when `after` is `before` with one run of characters typed or taken away that holds no
// bracket and has none beside it: both then hold the same wiki links, with no need to read either.
bool sameWikiLinks(const QString& before, const QString& after)
{
    const BlockTextStyle::Edit edit = BlockTextStyle::editBetween(before, after);
    const auto bracketNear = [&](const QString& text, qsizetype changed) {
        for (qsizetype i = std::max<qsizetype>(0, edit.at - 1); i < std::min(text.size(), edit.at + changed + 1); ++i) {
            if (text.at(i) == u'[' || text.at(i) == u']')
                return true;
        }
        return false;
    };
    return !bracketNear(before, edit.removed) && !bracketNear(after, edit.typed);
}

int wikiLinkCount(const QList<BlockData>& blocks)
{
    int count = 0;
    for (const BlockData& block : blocks)
        count += wikiLinkCount(block.text);
    return count;
}

} // namespace

SlashMenuPresenter* SlashMenuPresenter::shared()
{
    return g_slashMenu;
}

void SlashMenuPresenter::setShared(SlashMenuPresenter* presenter)
{
    g_slashMenu = presenter;
}

EditorDoc::EditorDoc(AppModel& model, Note& note, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_ops(model.editorOps())
    , m_note(&note)
{
    m_blocks = stored();
    m_linkCount = wikiLinkCount(m_blocks);
    m_trueLinkCount = m_linkCount;
}

EditorDoc::~EditorDoc()
{
    cancelPending();
    // The view clears it too; a document never leaves the model pointing at it.
    if (m_model.activeEditor() == this)
        m_model.setActiveEditor(nullptr);
}

std::optional<int> EditorDoc::blockIndex(const QUuid& block) const
{
    for (int i = 0; i < m_blocks.size(); ++i) {
        if (m_blocks.at(i).id == block)
            return i;
    }
    return std::nullopt;
}

bool EditorDoc::isLive() const
{
    return EditorOps::isLive(*m_note);
}

const QList<BlockData>& EditorDoc::stored() const
{
    const QByteArray data = m_note->blocksData().value_or(QByteArray());
    if (data.isNull() || data != m_storedData) {
        m_storedData = data;
        m_storedBlocks = m_note->blocks();
    }
    return m_storedBlocks;
}

void EditorDoc::assign(const QList<BlockData>& blocks)
{
    if (blocks == m_blocks)
        return;
    m_blocks = blocks;
    Q_EMIT blocksChanged();
}

void EditorDoc::cancelPending()
{
    if (m_pending)
        m_ops.cancel(m_pending);
    m_pending = 0;
    m_dirtySince.reset();
}

void EditorDoc::setText(const QUuid& block, const QString& text)
{
    const std::optional<int> index = blockIndex(block);
    if (!index || m_blocks.at(*index).text == text)
        return;
    if (!m_trueLinkCount)
        m_trueLinkCount = wikiLinkCount(m_blocks);
    // A key typed away from any bracket (most keys) moves no link.
    const bool linksStay = sameWikiLinks(m_blocks.at(*index).text, text);
    const int before = linksStay ? 0 : wikiLinkCount(m_blocks.at(*index).text);
    m_blocks[*index].text = text;
    Q_EMIT blockTextChanged(block);

    // Only this block changed, so the count moves by its difference; the comparison stays with
    // the count as last taken, as a full recount would make it.
    const int inText = linksStay ? 0 : wikiLinkCount(text);
    const int count = *m_trueLinkCount - before + inText;
    if (count > m_linkCount && inText > 0)
        m_model.showToast(QStringLiteral("Linked to “%1”").arg(Markdown::wikiLinks(text).constLast()));
    m_linkCount = count;
    m_trueLinkCount = count;

    const QDateTime now = Clock::now();
    if (!m_dirtySince)
        m_dirtySince = now;
    if (m_dirtySince->msecsTo(now) > typingLimitMsecs) {
        flush();
        return;
    }
    if (m_pending)
        m_ops.cancel(m_pending);
    m_pending = m_ops.after(typingPauseMsecs, [self = QPointer<EditorDoc>(this)] {
        if (self) {
            self->m_pending = 0;
            self->flush();
        }
    });
}

void EditorDoc::flush()
{
    cancelPending();
    if (!isLive() || m_blocks == stored())
        return;
    write(m_blocks, QStringLiteral("Typing"));
}

void EditorDoc::write(const QList<BlockData>& blocks, const QString& undoName)
{
    // The page hears of its own write as of any other: it has nothing to load back.
    const QScopedValueRollback writing(m_writing, true);
    m_model.noteOps().setBlocks(*m_note, blocks, undoName);
    // What was just written needs no decoding to be compared against.
    m_storedData = m_note->blocksData().value_or(QByteArray());
    m_storedBlocks = blocks;
}

void EditorDoc::reload()
{
    if (m_writing)
        return;
    cancelPending();
    if (!isLive())
        return;
    assign(stored());
    m_linkCount = wikiLinkCount(m_blocks);
    m_trueLinkCount = m_linkCount;
}

void EditorDoc::commit(const QString& undoName, const std::optional<QUuid>& focus, std::optional<int> caret,
    const Mutation& mutation)
{
    if (!isLive())
        return;
    cancelPending();
    if (m_blocks != stored())
        write(m_blocks, QStringLiteral("Typing"));
    QList<BlockData> changed = m_blocks;
    mutation(changed);
    if (changed.isEmpty())
        changed.append(emptyParagraph());
    if (changed != m_blocks) {
        // Stored before the views hear of it: a view that lets go of the keyboard while they
        // rebuild flushes its typing, which must find nothing left to write.
        m_trueLinkCount.reset();
        write(changed, undoName);
        assign(changed);
    }
    if (focus)
        m_ops.ui().focus(*focus, caret);
}

BlockData EditorDoc::emptyParagraph(const QString& text)
{
    return BlockData::make(BlockKind::paragraph, text);
}

QString EditorDoc::kindName(BlockKind kind)
{
    switch (kind) {
    case BlockKind::paragraph:
        return QStringLiteral("Text");
    case BlockKind::heading:
        return QStringLiteral("Heading");
    case BlockKind::subheading:
        return QStringLiteral("Subheading");
    case BlockKind::todo:
        return QStringLiteral("To-do");
    case BlockKind::callout:
        return QStringLiteral("Callout");
    case BlockKind::quote:
        return QStringLiteral("Quote");
    case BlockKind::divider:
        return QStringLiteral("Divider");
    case BlockKind::database:
        return QStringLiteral("Database");
    case BlockKind::drawing:
        return QStringLiteral("Drawing");
    }
    return QStringLiteral("Text");
}
