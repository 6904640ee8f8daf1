#include "BlockListView.h"

#include "BlockRow.h"
#include "BlockTextView.h"
#include "Checklist.h"
#include "EditorDoc.h"
#include "Model/AppModel.h"
#include "Model/EditorOps.h"
#include "Model/NotesUI.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

BlockListView::BlockListView(EditorDoc& doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&doc, &EditorDoc::blocksChanged, this, &BlockListView::rebuild);
    connect(&doc, &EditorDoc::blockTextChanged, this, [this](const QUuid& block) {
        const auto at = m_position.constFind(block);
        BlockRow* row = m_rows.value(block);
        if (at == m_position.cend() || !row || m_rebuildPending)
            return;
        fillRow(*row, m_entries.at(*at));
        scheduleRelayout();
    });
    connect(&doc.model().editorOps().ui(), &NotesUI::focusTickChanged, this, &BlockListView::takeFocusRequest);
    rebuild();
}

BlockListView::~BlockListView() = default;

void BlockListView::planSpareRows()
{
    // Made while the app waits after the first paint, so the first scroll by a screen makes and lays
    // out nothing: the rows of the screen below the rows made, each holding its block at the list's
    // width and shown once out of view (polished, its views sized), then a few more of every text kind.
    if (m_doc.blocks().size() <= m_rows.size())
        return;
    // The screen after the last row made.
    qsizetype next = 0;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        next = std::max<qsizetype>(next, m_position.value(it.key(), -1) + 1);
    const int screen = m_area && m_area->viewport() ? m_area->viewport()->height() : overscan;
    for (qsizetype i = next; i < m_tops.size() && m_tops.at(i) < m_tops.at(next) + screen; ++i)
        m_ahead.append(m_entries.at(i).id);
    m_aheadKinds = QList<BlockKind>(spareKinds.begin(), spareKinds.end());
    prepareSpareRow();
}

void BlockListView::prepareSpareRow()
{
    // One row per turn of the event loop: a scroll that comes meanwhile waits for one row at most.
    const QList<BlockData>& blocks = m_doc.blocks();
    while (!m_ahead.isEmpty()) {
        const QUuid id = m_ahead.takeFirst();
        const auto at = m_position.constFind(id);
        if (at == m_position.cend() || m_rows.contains(id))
            continue;
        const Entry& entry = m_entries.at(*at);
        const BlockKind kind = blocks.at(entry.index).kind;
        if (std::ranges::find(spareKinds, kind) == spareKinds.end() || m_spare[kind].size() >= maxSpareRows)
            continue;
        BlockRow* row = newRow();
        row->setGeometry(0, m_tops.at(*at), std::max(1, width()), entry.height);
        fillRow(*row, entry);
        row->show();
        row->hide();
        row->recycle();
        m_spare[kind].append(row);
        QTimer::singleShot(0, this, &BlockListView::prepareSpareRow);
        return;
    }
    while (!m_aheadKinds.isEmpty()) {
        const BlockKind kind = m_aheadKinds.first();
        QList<BlockRow*>& spare = m_spare[kind];
        if (spare.size() >= spareRowsAtOpen) {
            m_aheadKinds.removeFirst();
            continue;
        }
        auto* row = newRow();
        row->setBlock(BlockData{QUuid(), kind}, std::nullopt);
        row->hide();
        row->recycle();
        spare.append(row);
        QTimer::singleShot(0, this, &BlockListView::prepareSpareRow);
        return;
    }
}

void BlockListView::setScrollArea(QScrollArea* area)
{
    m_area = area;
    if (!area)
        return;
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &BlockListView::updateVisible);
    connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &BlockListView::updateVisible);
    updateVisible();
}

void BlockListView::setDatabaseBlockFactory(DatabaseBlockFactory factory)
{
    m_databases = std::move(factory);
    for (QList<BlockRow*>& spare : m_spare) {
        qDeleteAll(spare);
        spare.clear();
    }
    // Every row keeps the maker it was made with, and any block may later turn into a database:
    // all rows are made again with the new one.
    for (BlockRow* row : std::as_const(m_rows)) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    relayout();
}

QList<QUuid> BlockListView::shownBlocks() const
{
    QList<QUuid> ids;
    ids.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        ids.append(entry.id);
    return ids;
}

QRect BlockListView::blockRect(const QUuid& block) const
{
    const auto at = m_position.constFind(block);
    if (at == m_position.cend())
        return {};
    return QRect(0, m_tops.at(*at), width(), m_entries.at(*at).height);
}

QSize BlockListView::sizeHint() const
{
    return QSize(BlockRow::lane + 560, m_total);
}

void BlockListView::rebuild()
{
    // Never inside another rebuild or update of the rows (a row hidden there moves the keyboard,
    // which scrolls the page): that one finishes first, then this one runs.
    if (m_updating) {
        m_rebuildPending = true;
        return;
    }
    m_updating = true;
    m_rebuildPending = false;
    const QList<BlockData>& blocks = m_doc.blocks();
    // Once per drawing of the list, not per row.
    const QList<bool> hidden = Checklist::hidden(blocks, [&](int i) { return blocks.at(i).folded; });
    const int width = std::max(1, this->width());
    m_entries.clear();
    m_entries.reserve(blocks.size());
    m_position.clear();
    for (int i = 0; i < blocks.size(); ++i) {
        if (hidden.at(i))
            continue;
        const BlockData& block = blocks.at(i);
        Entry entry{block.id, i, 0, false};
        const auto measured = m_measured.constFind(block.id);
        if (measured != m_measured.cend() && measured->width == width && measured->block == block) {
            entry.height = measured->height;
            entry.measured = true;
        } else {
            entry.height = BlockRow::estimateHeight(block, width);
        }
        m_position.insert(block.id, int(m_entries.size()));
        m_entries.append(entry);
    }
    // Rows of blocks that went leave the map before they are let go.
    QList<BlockRow*> gone;
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (!m_position.contains(it.key())) {
            gone.append(it.value());
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    for (BlockRow* row : std::as_const(gone))
        release(row);
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        fillRow(*it.value(), m_entries.at(m_position.value(it.key())));
    m_updating = false;
    if (m_rebuildPending) {
        rebuild();
        return;
    }
    relayout();
}

void BlockListView::fillRow(BlockRow& row, const Entry& entry)
{
    const QList<BlockData>& blocks = m_doc.blocks();
    const BlockData& block = blocks.at(entry.index);
    std::optional<Checklist::Progress> progress;
    if (block.kind == BlockKind::todo)
        progress = Checklist::progress(blocks, entry.index);
    row.setBlock(block, progress);
}

BlockRow* BlockListView::makeRow(const Entry& entry)
{
    const BlockKind kind = m_doc.blocks().at(entry.index).kind;
    QList<BlockRow*>& spare = m_spare[kind];
    // A spare row that still holds this block (made ahead, or scrolled away and back) has nothing new to lay out.
    const auto holding = std::find_if(spare.cbegin(), spare.cend(), [&](const BlockRow* row) { return row->block().id == entry.id; });
    BlockRow* row = holding != spare.cend() ? spare.takeAt(holding - spare.cbegin())
        : spare.isEmpty()                   ? newRow()
                                            : spare.takeLast();
    fillRow(*row, entry);
    m_rows.insert(entry.id, row);
    return row;
}

BlockRow* BlockListView::newRow()
{
    auto* row = new BlockRow(m_doc, m_databases, this);
    // At the list's width from the start, so its text is laid out once, at the width it shows at.
    row->resize(std::max(1, width()), row->height());
    connect(row, &BlockRow::heightChanged, this, [this, row] {
        const QUuid id = row->block().id;
        const auto at = m_position.constFind(id);
        if (at == m_position.cend() || m_rows.value(id) != row)
            return;
        if (row->heightFor(std::max(1, width())) != m_entries.at(*at).height)
            scheduleRelayout();
    });
    connect(row, &BlockRow::caretMoved, this, [this, row] { followCaret(*row); });
    return row;
}

void BlockListView::followCaret(BlockRow& row)
{
    BlockTextView* view = row.textView();
    if (!m_area || !m_area->widget() || !view || !view->hasFocus() || m_updating || m_rows.value(row.block().id) != &row)
        return;
    // The scroll range must know the list's height (a line typed may have made it taller).
    fitContent();
    const QRect caret = view->cursorRect();
    const QPoint centre = view->viewport()->mapTo(m_area->widget(), caret.center());
    m_area->ensureVisible(centre.x(), centre.y(), 0, caret.height());
}

void BlockListView::release(BlockRow* row)
{
    row->hide();
    // Rows of the same kind are used again for the next blocks scrolled in: making a text view
    // costs far more than giving one a new text. A database view belongs to its block.
    QList<BlockRow*>& spare = m_spare[row->block().kind];
    if (row->block().kind == BlockKind::database || row->holdsFocus() || spare.size() >= maxSpareRows) {
        row->deleteLater();
        return;
    }
    row->recycle();
    spare.append(row);
}

void BlockListView::scheduleRelayout()
{
    if (m_updating) {
        m_relayoutPending = true;
        return;
    }
    relayout();
}

void BlockListView::relayout()
{
    measureAndPlace();
    updateVisible();
}

void BlockListView::measureAndPlace()
{
    const int width = std::max(1, this->width());
    m_laidOutWidth = width;
    // The row at the top of the view stays where it is on screen when rows above it turn out
    // taller or shorter than guessed.
    const QRect shown = visibleRect();
    std::optional<std::pair<QUuid, int>> anchor;
    if (m_area && shown.top() > 0) {
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            const QRect was = it.value()->geometry();
            if (it.value()->isVisible() && was.top() <= shown.top() && was.bottom() >= shown.top()) {
                anchor = std::pair(it.key(), was.top());
                break;
            }
        }
    }
    // Rows that exist give their true heights; the rest keep what they had.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const auto at = m_position.constFind(it.key());
        if (at == m_position.cend())
            continue;
        Entry& entry = m_entries[*at];
        entry.height = it.value()->heightFor(width);
        entry.measured = true;
        m_measured.insert(entry.id, Measured{entry.height, width, it.value()->block()});
    }
    m_tops.resize(m_entries.size());
    int y = 0;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        m_tops[i] = y;
        y += m_entries.at(i).height;
    }
    if (y != m_total) {
        m_total = y;
        setFixedHeight(m_total);
    }
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const int at = m_position.value(it.key());
        it.value()->setGeometry(0, m_tops.at(at), width, m_entries.at(at).height);
    }
    if (anchor && m_position.contains(anchor->first))
        keepInView(m_tops.at(m_position.value(anchor->first)) - anchor->second);
}

void BlockListView::fitContent()
{
    if (!m_area || !m_area->widget())
        return;
    QWidget* content = m_area->widget();
    // The layouts between keep the sizes they last asked for until told.
    for (QWidget* inside = this; inside && inside != content; inside = inside->parentWidget())
        inside->updateGeometry();
    const int height = std::max(content->sizeHint().height(), m_area->viewport()->height());
    if (content->height() != height)
        content->resize(content->width(), height);
}

void BlockListView::keepInView(int shift)
{
    if (shift == 0 || !m_area || !m_area->widget())
        return;
    // The scroll range must know the new height before the view can follow the row.
    fitContent();
    QScrollBar* bar = m_area->verticalScrollBar();
    bar->setValue(bar->value() + shift);
}

QRect BlockListView::visibleRect() const
{
    if (!m_area || !m_area->viewport())
        return rect();
    const QWidget* viewport = m_area->viewport();
    if (!viewport->isAncestorOf(this))
        return rect();
    return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size());
}

void BlockListView::updateVisible()
{
    // Before the page places the list, nothing is known of what will show.
    if (!m_area && !isVisible())
        return;
    // Asked again while the rows change (a row let go moved the keyboard and scrolled the page):
    // the running pass looks once more when it is done.
    if (m_updating) {
        m_relayoutPending = true;
        return;
    }
    m_updating = true;
    // Rows made here may turn out taller or shorter than guessed; a few passes settle it.
    for (int pass = 0; pass < 4; ++pass) {
        m_relayoutPending = false;
        const QRect wanted = visibleRect().adjusted(0, -overscan, 0, overscan);
        const auto first = std::upper_bound(m_tops.cbegin(), m_tops.cend(), wanted.top());
        qsizetype from = std::max<qsizetype>(0, (first - m_tops.cbegin()) - 1);
        const std::optional<QUuid> requested = m_doc.model().editorOps().ui().focusBlock();
        // Drop rows far from the view, unless the keyboard or a focus request is in them.
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            const int at = m_position.value(it.key(), -1);
            const bool near = at >= 0 && m_tops.at(at) < wanted.bottom() && m_tops.at(at) + m_entries.at(at).height > wanted.top();
            if (near || it.value()->holdsFocus() || requested == it.key()) {
                ++it;
                continue;
            }
            BlockRow* row = it.value();
            it = m_rows.erase(it);
            release(row);
        }
        bool made = false;
        const int width = std::max(1, this->width());
        for (qsizetype i = from; i < m_entries.size() && m_tops.at(i) < wanted.bottom() && !m_rebuildPending; ++i) {
            const Entry& entry = m_entries.at(i);
            if (m_rows.contains(entry.id))
                continue;
            BlockRow* row = makeRow(entry);
            row->setGeometry(0, m_tops.at(i), width, entry.height);
            row->show();
            made = true;
        }
        // The blocks changed meanwhile: the entries are rebuilt before anything more is placed.
        if (m_rebuildPending || (!made && !m_relayoutPending))
            break;
        // Take the made rows' true heights and place everything again.
        measureAndPlace();
    }
    m_updating = false;
    if (m_rebuildPending)
        rebuild();
}

void BlockListView::paintEvent(QPaintEvent*)
{
    if (!m_spareScheduled) {
        m_spareScheduled = true;
        QTimer::singleShot(0, this, &BlockListView::planSpareRows);
    }
}

void BlockListView::resizeEvent(QResizeEvent*)
{
    if (width() != m_laidOutWidth) {
        // Text wraps differently at a new width: guesses are made again, rows measure themselves.
        const QList<BlockData>& blocks = m_doc.blocks();
        for (Entry& entry : m_entries) {
            if (!m_rows.contains(entry.id))
                entry.height = BlockRow::estimateHeight(blocks.at(entry.index), std::max(1, width()));
        }
        relayout();
    }
}

BlockRow* BlockListView::ensureRow(const QUuid& block)
{
    if (BlockRow* row = m_rows.value(block))
        return row;
    const auto at = m_position.constFind(block);
    if (at == m_position.cend())
        return nullptr;
    BlockRow* row = makeRow(m_entries.at(*at));
    row->setGeometry(0, m_tops.at(*at), std::max(1, width()), m_entries.at(*at).height);
    row->show();
    relayout();
    return m_rows.value(block);
}

void BlockListView::takeFocusRequest()
{
    const std::optional<QUuid> block = m_doc.model().editorOps().ui().focusBlock();
    if (!block || !m_position.contains(*block))
        return;
    BlockRow* row = ensureRow(*block);
    if (!row || !m_area)
        return;
    // A tall block just made above (a drawing, a database) may have pushed the row past the end
    // of the scrolled column, which grows with the list only once its layout runs.
    fitContent();
    m_area->ensureWidgetVisible(row, 0, 48);
}
