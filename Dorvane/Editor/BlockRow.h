#pragma once

#include "BlockData.h"
#include "Checklist.h"
#include "UI/FeatureViews.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class BlockTextView;
class CheckCircle;
class DrawingBlockView;
class EditorDoc;
class QMenu;
class QMimeData;
class QVariantAnimation;
class SubProgress;

// One visible block of the note page's block list, drawn by its kind. Left of the content lies
// the gutter lane: while the pointer is over the row it shows "+" (a "/" block below) and the drag
// handle (drag to reorder, right-click for the block menu). Every action looks its block up again
// by id and does nothing when it is gone. The row's width includes the gutter lane.
class BlockRow : public QWidget {
    Q_OBJECT
public:
    // The lane left of the content that holds the gutter.
    static constexpr int lane = 48;
    static constexpr int indentStep = 28;
    static constexpr int padding = 2;

    BlockRow(EditorDoc& doc, const DatabaseBlockFactory& databases, QWidget* parent = nullptr);

    // The block as the list draws it now, and its subtask progress (to-dos with subtasks only).
    void setBlock(const BlockData& block, std::optional<Checklist::Progress> progress);
    const BlockData& block() const { return m_block; }
    const std::optional<Checklist::Progress>& progress() const { return m_progress; }

    // Forgets the pointer and drag state before the row is kept for another block of its kind.
    void recycle();

    // The height the row needs at a width (gutter lane included).
    int heightFor(int width) const;
    // A guess for a block without a row, from its text's length; close enough to scroll by.
    static int estimateHeight(const BlockData& block, int width);
    // The placeholder a text block shows while empty and focused; empty for kinds without text.
    static QString placeholder(const BlockData& block);
    // The one-line text the drag of a block shows.
    static QString dragTitle(const BlockData& block);

    bool hovering() const { return m_hovering; }
    bool dropTarget() const { return m_dropTarget; }
    qreal gutterOpacity() const { return m_gutterOpacity; }
    // Where the content and the gutter start, from the row's left edge.
    int contentX() const;
    QRect addButtonRect() const;
    QRect handleRect() const;

    BlockTextView* textView() const { return m_text; }
    CheckCircle* checkButton() const { return m_check; }
    SubProgress* pill() const { return m_pill; }
    QWidget* embedded() const { return m_embedded; }
    // Whether the keyboard is in this row (the list keeps such a row when it scrolls away).
    bool holdsFocus() const;

    // "Move Up", "Move Down", "Add Block Below", "Delete Block", for assistive tools.
    static QStringList accessibleActions();
    void runAction(const QString& name);
    // The row's actions, as its gutter, menu and accessibility actions run them.
    void addBelow();
    void moveUp();
    void moveDown();
    void deleteBlock();
    void toggleFolded();
    void tick();
    // Runs the handle's drag (blocks until it ends); the drop decides what moves.
    void startDrag();
    // The block menu of the drag handle: "Delete Block" is drawn as the entry that deletes.
    void showBlockMenu(const QPoint& globalPos);
    void fillBlockMenu(QMenu& menu);
    // A drop of block data on the row: true when it was taken.
    bool dropBlock(const QMimeData* data);

Q_SIGNALS:
    void heightChanged();
    // The caret of the row's text moved by a key or a focus request.
    void caretMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Builds the content widgets when the kind (or the database factory's view) changes.
    void rebuild();
    void place();
    void setHovering(bool hovering);
    void setDropTarget(bool target);
    std::optional<int> index() const;
    // The text view's box for a width, from the row's left edge.
    QRect textRect(int width) const;
    int textHeight(int width) const;

    EditorDoc& m_doc;
    DatabaseBlockFactory m_databases;
    BlockData m_block;
    bool m_built = false;
    std::optional<Checklist::Progress> m_progress;
    BlockTextView* m_text = nullptr;
    CheckCircle* m_check = nullptr;
    SubProgress* m_pill = nullptr;
    QWidget* m_embedded = nullptr;
    EmbeddedBlockView* m_database = nullptr;
    DrawingBlockView* m_drawing = nullptr;
    bool m_hovering = false;
    bool m_dropTarget = false;
    qreal m_gutterOpacity = 0;
    QVariantAnimation* m_fade = nullptr;
    std::optional<QPoint> m_pressAt;
    struct TextHeight {
        int width = -1;
        int height = 0;
    };
    mutable TextHeight m_textHeight;
};
