#pragma once

#include "BlockData.h"
#include "Model/ModelServices.h"
#include "SlashMenu.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class AppModel;
class EditorOps;
class Note;

// The document of one note open in the block editor. Text views report every keystroke into a
// working copy of the blocks; typing reaches the note as one "Typing" step after a pause, and
// every structural change goes through `commit` as one named step after any pending typing.
// An operation naming a block that is not in the document does nothing. Main thread only.
class EditorDoc : public QObject, public EditorDocument {
    Q_OBJECT
public:
    // How long typing waits for a pause, and how long it may stay unwritten while it goes on.
    static constexpr int typingPauseMsecs = 700;
    static constexpr int typingLimitMsecs = 3000;
    // A block's nesting limit for to-dos.
    static constexpr int maxIndent = 3;

    EditorDoc(AppModel& model, Note& note, QObject* parent = nullptr);
    ~EditorDoc() override;

    Note* note() const override { return m_note; }
    AppModel& model() const { return m_model; }
    const QList<BlockData>& blocks() const { return m_blocks; }
    bool hasPendingSave() const { return m_pending != 0; }
    const std::optional<QDateTime>& dirtySince() const { return m_dirtySince; }
    int linkCount() const { return m_linkCount; }
    std::optional<int> blockIndex(const QUuid& block) const override;

    // ---- Typing and the one write path ----
    void setText(const QUuid& block, const QString& text);
    void flush() override;
    void reload() override;
    using Mutation = std::function<void(QList<BlockData>&)>;
    // Pending typing first as "Typing", then the mutation of a copy as one step named `undoName`
    // when it changed anything; the focus request is made either way. A note never ends
    // without blocks; a note no longer live is neither written nor focused.
    void commit(const QString& undoName, const std::optional<QUuid>& focus, std::optional<int> caret,
        const Mutation& mutation);

    // ---- Keyboard operations of a block's text view ----
    // True when the paragraph's whole text was a line-start shortcut and the block changed kind.
    bool applyShortcut(const QUuid& block, const QString& text);
    // Return: caret and selection length in UTF-16 units.
    void splitBlock(const QUuid& block, int caret, int selectionLength);
    // Tab (+1) and Shift-Tab (-1); to-dos only.
    void indent(const QUuid& block, int delta);
    void backspaceAtStart(const QUuid& block);
    // The nearest block in that direction (-1 or +1) that has a text view and is not folded away.
    std::optional<QUuid> neighbour(const QUuid& block, int direction) const;

    // ---- The "/" menu ----
    // After every text change of a block, last: opens, updates or closes the menu.
    void detectSlash(const QUuid& block, const QString& text, bool suppressed, const QRect& caret);
    void applySlash(const SlashMenu::Item& item);
    // The "+" of a block row: a "/" paragraph right below the block with the menu open on it.
    void addBlockBelow(const QUuid& block);

    // ---- Whole-block operations of rows and menus ----
    void tick(const QUuid& block);
    void toggleFold(const QString& undoName, int index);
    void removeBlock(const QString& undoName, const std::optional<QUuid>& focus, std::optional<int> caret,
        int index) override;
    void setDatabaseView(const QString& undoName, const std::optional<QUuid>& focus, std::optional<int> caret,
        int index, const QString& view) override;
    // A new block of that kind at the end, followed by an empty paragraph.
    void addBlock(BlockKind kind);
    // An empty paragraph at the end, or the focus into the one already there.
    void appendBlock();
    // Moves the block with its subtasks right before `target`, or to the end without one.
    void moveBlock(const QUuid& block, const std::optional<QUuid>& target);
    void moveUp(const QUuid& block);
    void moveDown(const QUuid& block);
    // The number of subtasks of a to-do; 0 for any other block.
    int subtreeSize(int index) const;

    // The undo names of the kinds a block can be turned into.
    static QString kindName(BlockKind kind);
    // A fresh paragraph with nothing in it.
    static BlockData emptyParagraph(const QString& text = {});

Q_SIGNALS:
    void blocksChanged();
    // A keystroke changed one block's text: which blocks show, and in what order, stay as they were.
    void blockTextChanged(const QUuid& block);

private:
    // Stores the list, telling views only when it differs.
    void assign(const QList<BlockData>& blocks);
    void cancelPending();
    bool isLive() const;
    // The note's blocks as stored, decoded again only when the stored bytes changed.
    const QList<BlockData>& stored() const;
    void write(const QList<BlockData>& blocks, const QString& undoName);
    void closeSlashMenu();
    void slashCommand(const SlashMenu::Item& item, const QUuid& block);

    AppModel& m_model;
    EditorOps& m_ops;
    Note* m_note;
    QList<BlockData> m_blocks;
    quint64 m_pending = 0;
    bool m_writing = false;
    std::optional<QDateTime> m_dirtySince;
    int m_linkCount = 0;
    // The links in `m_blocks` now, counted again at the next keystroke after a commit;
    // `m_linkCount` is the count as typing last took it.
    std::optional<int> m_trueLinkCount;
    mutable QByteArray m_storedData;
    mutable QList<BlockData> m_storedBlocks;
};
