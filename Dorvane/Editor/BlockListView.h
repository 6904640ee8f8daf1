#pragma once

#include "BlockData.h"
#include "UI/FeatureViews.h"
#include "UuidKey.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <array>

class BlockRow;
class EditorDoc;
class QScrollArea;

// The blocks of the open note as a column of rows, folded subtasks left out. Only the blocks near
// what the scroll area shows get a row; the others keep a measured or estimated height, so a long
// note opens and scrolls without a text view per block. Rows follow their block by id, so a row's
// hover and caret survive moves and changes of other blocks. Main thread only.
class BlockListView : public QWidget {
    Q_OBJECT
public:
    // How far beyond the visible part rows are kept, above and below.
    static constexpr int overscan = 600;
    // Rows kept per kind for reuse once their blocks scroll away.
    static constexpr int maxSpareRows = 48;
    // Rows of each text kind made ahead, once the note has shown, for a long note's first scroll
    // (besides the rows of the screen below, made for their blocks).
    static constexpr int spareRowsAtOpen = 4;
    static constexpr std::array spareKinds = {BlockKind::paragraph, BlockKind::heading, BlockKind::subheading,
        BlockKind::todo, BlockKind::callout, BlockKind::quote};

    BlockListView(EditorDoc& doc, QWidget* parent = nullptr);
    ~BlockListView() override;

    // The scroll area the list lies in; rows follow what it shows.
    void setScrollArea(QScrollArea* area);
    // Database blocks are shown through this maker; without one, as a plain placeholder.
    void setDatabaseBlockFactory(DatabaseBlockFactory factory);

    // The rows that exist now, by block id.
    const UuidHash<BlockRow*>& rows() const { return m_rows; }
    BlockRow* row(const QUuid& block) const { return m_rows.value(block); }
    // The visible blocks in order (folded subtasks left out).
    QList<QUuid> shownBlocks() const;
    // Where the block's row stands in the list; an empty rectangle when it is hidden or gone.
    QRect blockRect(const QUuid& block) const;
    // Makes the block's row exist now (for a focus request or a test).
    BlockRow* ensureRow(const QUuid& block);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(0, m_total); }

public Q_SLOTS:
    // Creates the rows near the visible part and drops those far from it.
    void updateVisible();

protected:
    // The first paint sets the spare rows to be made once the app is idle.
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        QUuid id;
        int index = 0; // in the document's blocks
        int height = 0;
        bool measured = false;
    };
    void rebuild();
    void relayout();
    void measureAndPlace();
    // Scrolls by `shift` so the row at the top of the view stays put after the rows above moved it.
    void keepInView(int shift);
    // The scrolled column takes the list's height now rather than when its layout next runs.
    void fitContent();
    void scheduleRelayout();
    void takeFocusRequest();
    // Scrolls the page so the caret's line of the row with the keyboard shows.
    void followCaret(BlockRow& row);
    QRect visibleRect() const;
    BlockRow* makeRow(const Entry& entry);
    void release(BlockRow* row);
    BlockRow* newRow();
    // The rows made ahead once the note has shown: which, then one at a time while the app is idle.
    void planSpareRows();
    void prepareSpareRow();
    void fillRow(BlockRow& row, const Entry& entry);

    EditorDoc& m_doc;
    DatabaseBlockFactory m_databases;
    QPointer<QScrollArea> m_area;
    QList<Entry> m_entries;
    QList<int> m_tops;
    UuidHash<int> m_position; // entry by block id
    UuidHash<BlockRow*> m_rows;
    QHash<BlockKind, QList<BlockRow*>> m_spare;
    // Heights of blocks that had a row, by id and kept while their text, kind and width stay.
    struct Measured {
        int height = 0;
        int width = 0;
        BlockData block;
    };
    UuidHash<Measured> m_measured;
    int m_total = 0;
    int m_laidOutWidth = 0;
    bool m_relayoutPending = false;
    // A rebuild or an update of the rows is running; another one asked meanwhile waits for it.
    bool m_updating = false;
    bool m_rebuildPending = false;
    bool m_spareScheduled = false;
    QList<QUuid> m_ahead;
    QList<BlockKind> m_aheadKinds;
};
