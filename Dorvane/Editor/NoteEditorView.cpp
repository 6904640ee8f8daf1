/*
 * Shows one note as a page: a header over a stack that holds either the scrolling column of title,
 * blocks and backlinks or the locked view. The view keeps the note's id and looks the note up
 * again when needed, while its EditorDoc holds the blocks. Signals from the model, undo and the
 * lock lead to refresh, which copies the current state into the widgets; a typed title goes the
 * other way, through renameNote. The page runs its own Tab order, since block rows are made as
 * needed, and opens version history as a sheet driven by a flag in NotesUI.
 */
#include "NoteEditorView.h"

#include "BlockListView.h"
#include "BlockRow.h"
#include "Calendar.h"
#include "DateText.h"
#include "EditorDoc.h"
#include "Graphemes.h"
#include "LockedNoteView.h"
#include "Model/AppModel.h"
#include "Model/EditorOps.h"
#include "Model/NoteLockService.h"
#include "Model/NoteOps.h"
#include "Model/NotesUI.h"
#include "Model/VersionHistory.h"
#include "NotePageHeader.h"
#include "SlashMenuPresenter.h"
#include "Store/Clock.h"
#include "Store/Note.h"
#include "Store/UndoManager.h"
#include "UI/Components.h"
#include "UI/DragPayloads.h"
#include "UI/Icons.h"
#include "UI/KeyCaps.h"
#include "UI/RetireWidget.h"
#include "UI/RowTextField.h"
#include "UI/ThemedLabel.h"
#include "VersionHistoryView.h"

#include <QDialog>
#include <QDragEnterEvent>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int pageColumnMaxWidth = 680;
constexpr int pageColumnLeading = 48;
constexpr int pageColumnTrailing = 32;
constexpr int pageColumnTop = 32;
constexpr int pageColumnBottom = 48;
constexpr int pageEndAreaHeight = 96;

// The clear area under the blocks: a click adds a block at the end, a dropped block moves there.
class EndArea : public QWidget {
public:
    EndArea(NoteEditorView& page, QWidget* parent) : QWidget(parent), m_page(page)
    {
        setFixedHeight(pageEndAreaHeight);
        setAcceptDrops(true);
        setCursor(Qt::IBeamCursor);
        setAccessibleName(QStringLiteral("Add block at end"));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
            m_page.clickEndArea();
    }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // Qt sends the later move events just to a widget that accepted the enter, so
        // dragMoveEvent need not look at the format again.
        if (event->mimeData()->hasFormat(DragPayloads::mimeType(DragPayloadKind::blockRef)))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        // The format alone does not tell whose block it is; the page refuses one that is not in
        // its document.
        if (m_page.dropOnEndArea(event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    }

private:
    NoteEditorView& m_page;
};

// One note that links here: an arrow, its title and its snippet ("Locked" for a hidden note).
class BacklinkRow : public HoverButton {
public:
    BacklinkRow(const QString& title, const QString& detail, QWidget* parent)
        : HoverButton(parent), m_title(shownPart(title)), m_detail(shownPart(detail))
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(title);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Reached with Tab, never taken by a click.
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override
    {
        return QSize(200, QFontMetrics(Theme::systemFont(12.5)).height() + 6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme::Appearance appearance = Theme::appearanceOf(this);
        const QFont font = Theme::systemFont(12.5);
        const QFontMetrics metrics(font);
        Icons::paint(painter, QRectF(0, (height() - 12) / 2.0, 12, 12), u"arrow.uturn.backward", 11,
            Theme::textTertiary().resolve(appearance));
        qreal x = 12 + 6;
        painter.setFont(font);
        painter.setPen(Theme::accent().resolve(appearance));
        // The title takes the room first. At width 300 an advance of 100 gives it 101, so the
        // detail starts at 125 with 175 left; an advance of 400 is held to 282 and the detail's
        // width comes out at 0.
        const int titleWidth = std::min(metrics.horizontalAdvance(m_title) + 1, int(width() - x));
        painter.drawText(QRectF(x, 0, titleWidth, height()), Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(m_title, Qt::ElideRight, titleWidth));
        x += titleWidth + 6;
        painter.setPen(Theme::textSecondary().resolve(appearance));
        painter.drawText(QRectF(x, 0, std::max<qreal>(0, width() - x), height()), Qt::AlignLeft | Qt::AlignVCenter,
            metrics.elidedText(m_detail, Qt::ElideRight, int(std::max<qreal>(0, width() - x))));
        if (hasFocus())
            paintFocusMark(painter, QRectF(rect()), 5, appearance);
    }

private:
    // Painting measures and elides the whole text: only what one line can hold is kept.
    static QString shownPart(const QString& text)
    {
        constexpr qsizetype most = 2000;
        return text.size() > most ? firstGraphemes(text, most, most) + u'…' : text;
    }

    QString m_title;
    QString m_detail;
};

// The title: a row field that wraps and grows downward, sized by its text at the column's width.
class TitleField : public RowTextField {
public:
    using RowTextField::RowTextField;
    // With this true, the column's layout asks heightForWidth and gives a wrapped title the height
    // its lines need.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return const_cast<TitleField*>(this)->heightFor(width); }

protected:
    // The title has no levels: Tab and Shift+Tab go on through the page instead of indenting.
    bool event(QEvent* event) override
    {
        // Tab is caught here because QWidget::event tries to move the focus with it before
        // keyPressEvent is called.
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool others = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if (!others && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
                // Past the text edit's own answer, which keeps Tab in an editable field.
                QWidget::focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
                key->accept();
                return true;
            }
            // Down from the title's last line goes on to the first block, as Return does.
            if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
                // textCursor returns a copy, so trying the move leaves the visible caret alone; it
                // fails when there is no line below.
                QTextCursor below = textCursor();
                if (!below.movePosition(QTextCursor::Down)) {
                    Q_EMIT submitted();
                    key->accept();
                    return true;
                }
            }
        }
        return RowTextField::event(event);
    }
    void changeEvent(QEvent* event) override
    {
        RowTextField::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            setInk(Theme::text().resolve(Theme::appearanceOf(this)));
    }
};

// A widget that insets its one child on the leading side, as the column's padding does.
QWidget* insetInColumn(QWidget* child, int leading, int bottom, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(leading, 0, 0, bottom);
    layout->setSpacing(0);
    // The box becomes the owner, so callers can make the child without a parent. It also becomes
    // what parentWidget returns, which refreshBacklinks relies on to hide the section with its
    // inset.
    child->setParent(box);
    layout->addWidget(child);
    return box;
}

} // namespace

NoteEditorView::NoteEditorView(AppModel& model, Note& note, QWidget* parent, DatabaseBlockFactory databases)
    : QWidget(parent), m_model(model), m_noteID(note.uuid()), m_doc(std::make_unique<EditorDoc>(model, note))
{
    // Qt no longer clears the background, so paintEvent must fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_header = new NotePageHeader(model, *m_doc, this);
    m_header->setShowHistory([this] { showHistory(); });
    // Both the note and m_toggleLock are read at the click, so the toggle may be set after
    // construction, and a click with none set does nothing.
    m_header->setLockToggle([this] {
        if (Note* n = m_model.note(m_noteID); n && m_toggleLock)
            m_toggleLock(*n);
    });
    page->addWidget(m_header);
    // Qt passes a null now when no widget has the keyboard, for instance after the window loses
    // it. m_leftFrom then keeps the page's last focused widget, so Tab can go on from there.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now)
            m_leftFrom = nullptr;
        else if (old && isAncestorOf(old))
            m_leftFrom = old;
    });
    m_content = new QStackedWidget(this);
    page->addWidget(m_content, 1);
    // Has to come before the factory is handed to m_list and before refresh, since it makes the
    // widgets both of them use.
    buildColumn();
    m_locked = new LockedNoteView(model, m_noteID, m_content);
    m_content->addWidget(m_locked);
    m_list->setDatabaseBlockFactory(std::move(databases));

    NotesUI& ui = model.editorOps().ui();
    connect(m_doc.get(), &EditorDoc::blocksChanged, this, &NoteEditorView::refreshMeta);
    connect(&model, &AppModel::deskRevisionChanged, this, [this] {
        // Typing not yet written stays: the reload waits for the save.
        if (!m_doc->hasPendingSave())
            m_doc->reload();
        refresh();
    });
    connect(&model, &AppModel::notesChanged, this, &NoteEditorView::refresh);
    // Undo and redo put titles and blocks back without a new desk revision.
    if (UndoManager* undo = model.undoManager()) {
        connect(undo, &UndoManager::didUndo, this, &NoteEditorView::refresh);
        connect(undo, &UndoManager::didRedo, this, &NoteEditorView::refresh);
    }
    connect(&model, &AppModel::stickiesChanged, m_header, &NotePageHeader::refresh);
    connect(&NoteLockNotices::shared(), &NoteLockNotices::unlockedChanged, this, &NoteEditorView::refresh);
    connect(&ui, &NotesUI::focusTitleForChanged, this, &NoteEditorView::titleFocusCheck);
    connect(&ui, &NotesUI::showHistoryChanged, this, &NoteEditorView::historyRequested);
    model.setActiveEditor(m_doc.get());
    refresh();
}

QWidget* NoteEditorView::make(AppModel& model, Note& note, QWidget* parent)
{
    return new NoteEditorView(model, note, parent);
}

// C++ destroys the members, m_doc among them, before the QWidget base deletes its children. So the
// widgets that refer to the document are deleted by hand, and the history sheet and unsaved typing
// are dealt with first, while document and widgets still exist.
NoteEditorView::~NoteEditorView()
{
    closeHistory();
    leave();
    // The rows refer to the document; they go before it does.
    delete m_content;
    m_content = nullptr;
    delete m_header;
    m_header = nullptr;
}

void NoteEditorView::setDatabaseBlockFactory(DatabaseBlockFactory databases)
{
    m_list->setDatabaseBlockFactory(std::move(databases));
}

void NoteEditorView::setLockToggle(std::function<void(Note&)> toggle)
{
    m_toggleLock = std::move(toggle);
}

void NoteEditorView::buildColumn()
{
    m_scroll = new QScrollArea(m_content);
    // The page's controls take the keyboard, not the area around them, which would show no mark.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget();
    holder->setAutoFillBackground(false);
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addStretch(1);
    auto* column = new QWidget(holder);
    // The cap includes the padding: 680 + 48 + 32 = 760.
    column->setMaximumWidth(pageColumnMaxWidth + pageColumnLeading + pageColumnTrailing);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The column gets nearly all the width until it meets its cap; the two stretches share the
    // rest. A width of 1000 leaves 240, so 120 on either side.
    centre->addWidget(column, 1000);
    centre->addStretch(1);
    auto* stack = new QVBoxLayout(column);
    // The leading padding is the block list's gutter lane; everything else is inset to match.
    stack->setContentsMargins(pageColumnLeading - BlockRow::lane, pageColumnTop, pageColumnTrailing, pageColumnBottom);
    stack->setSpacing(0);

    auto* meta = new QWidget();
    auto* metaRow = new QHBoxLayout(meta);
    metaRow->setContentsMargins(0, 0, 0, 0);
    metaRow->setSpacing(10);
    const QFont metaFont = Theme::systemFont(11.5);
    m_edited = new ThemedLabel(QString(), metaFont, &Theme::textSecondary(), meta);
    m_edited->setWordWrap(false);
    metaRow->addWidget(m_edited);
    auto* dot = new ThemedLabel(QStringLiteral("·"), metaFont, &Theme::textSecondary(), meta);
    dot->setWordWrap(false);
    metaRow->addWidget(dot);
    m_count = new ThemedLabel(QString(), metaFont, &Theme::textSecondary(), meta);
    m_count->setWordWrap(false);
    metaRow->addWidget(m_count);
    metaRow->addStretch();
    stack->addWidget(insetInColumn(meta, BlockRow::lane, 8, column));

    m_title = new TitleField();
    QFont titleFont = Theme::systemFont(28, QFont::Bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    m_title->setFont(titleFont);
    m_title->setPlaceholderText(QStringLiteral("Untitled"));
    m_title->setInk(Theme::text().resolve(Theme::appearanceOf(m_title)));
    m_title->setAccessibleName(QStringLiteral("Title"));
    connect(m_title, &RowTextField::edited, this, [this](const QString& text) {
        // Only the user's own typing is stored; copying the stored title in writes nothing.
        if (!m_title->hasFocus())
            return;
        if (Note* note = m_model.note(m_noteID))
            m_model.noteOps().renameNote(*note, text);
    });
    connect(m_title, &RowTextField::submitted, this, &NoteEditorView::submitTitle);
    stack->addWidget(insetInColumn(m_title, BlockRow::lane, 8, column));

    m_list = new BlockListView(*m_doc, column);
    stack->addWidget(m_list);

    m_end = new EndArea(*this, nullptr);
    stack->addWidget(insetInColumn(m_end, BlockRow::lane, 0, column));

    m_backlinks = new QWidget();
    auto* links = new QVBoxLayout(m_backlinks);
    links->setContentsMargins(0, 0, 0, 0);
    links->setSpacing(0);
    links->addWidget(new HairlineDivider(m_backlinks));
    links->addSpacing(10);
    m_backlinkHeading = new ThemedLabel(QString(), Theme::sectionFont(), &Theme::textSecondary(), m_backlinks);
    links->addWidget(m_backlinkHeading);
    m_backlinkRows = new QVBoxLayout();
    m_backlinkRows->setSpacing(0);
    links->addLayout(m_backlinkRows);
    stack->addWidget(insetInColumn(m_backlinks, BlockRow::lane, 0, column));
    stack->addStretch(1);

    // Qt needs the holder to have its layout by now; one added after setWidget would leave the
    // widget unseen.
    m_scroll->setWidget(holder);
    m_list->setScrollArea(m_scroll);
    m_content->addWidget(m_scroll);
}

bool NoteEditorView::isLocked() const
{
    const Note* note = m_model.note(m_noteID);
    return note && m_model.noteOps().isNoteLocked(*note);
}

void NoteEditorView::refresh()
{
    // With the note gone, the widgets keep what they last showed.
    if (!m_model.note(m_noteID))
        return;
    m_header->refresh();
    refreshLock();
    refreshTitle();
    refreshMeta();
    refreshBacklinks();
}

void NoteEditorView::refreshLock()
{
    const bool hidden = isLocked();
    m_content->setCurrentWidget(hidden ? static_cast<QWidget*>(m_locked) : m_scroll);
    m_locked->refresh();
    // A note hidden again takes its history with it.
    if (hidden && m_model.editorOps().ui().showHistory())
        m_model.editorOps().ui().setShowHistory(false);
    // Called even when the flag was already off; a second call finds no sheet and does nothing.
    if (hidden)
        closeHistory();
}

void NoteEditorView::refreshTitle()
{
    const Note* note = m_model.note(m_noteID);
    // While the user types the title, outside changes of it are not shown.
    if (note && !m_title->hasFocus() && m_title->text() != note->title())
        m_title->setText(note->title());
}

void NoteEditorView::refreshMeta()
{
    const Note* note = m_model.note(m_noteID);
    if (!note)
        return;
    m_edited->setText(QStringLiteral("Edited ") + DateText::relativeDay(note->updated(), Clock::now(), m_model.calendar()));
    m_count->setText(blockCountText(int(m_doc->blocks().size())));
}

void NoteEditorView::refreshBacklinks()
{
    Note* note = m_model.note(m_noteID);
    if (!note)
        return;
    const QList<Note*> linking = m_model.noteOps().backlinks(*note);
    QList<QUuid> ids;
    QStringList titles;
    QStringList details;
    for (const Note* other : linking) {
        ids << other->uuid();
        titles << VersionHistory::shownTitle(other->title());
        details << (m_model.noteOps().isNoteLocked(*other) ? QStringLiteral("Locked") : other->snippet());
    }
    // The inset box is hidden rather than the section inside it, so no empty box keeps a place in
    // the column.
    m_backlinks->parentWidget()->setVisible(!ids.isEmpty());
    if (ids == m_shownBacklinks && titles == m_backlinkTitles)
        return;
    m_shownBacklinks = ids;
    m_backlinkTitles = titles;
    m_backlinkHeading->setText(ids.isEmpty() ? QString()
                                             : QStringLiteral("Linked from %1 note%2")
                                                   .arg(ids.size())
                                                   .arg(ids.size() == 1 ? QString() : QStringLiteral("s")));
    // A click on a backlink can change what links here.
    while (QLayoutItem* item = m_backlinkRows->takeAt(0)) {
        // The row may be the one whose click is still being handled, so it is retired and not
        // deleted on the spot.
        retireWidget(item->widget());
        // takeAt hands the layout item over; deleting it does not delete the row.
        delete item;
    }
    for (qsizetype i = 0; i < ids.size(); ++i) {
        auto* row = new BacklinkRow(titles.at(i), details.at(i), m_backlinks);
        // The id is captured, so the row holds no pointer to a note that may go away before the
        // click.
        const QUuid id = ids.at(i);
        connect(row, &QAbstractButton::clicked, this, [this, id] { m_model.noteOps().showNote(id); });
        m_backlinkRows->addWidget(row);
    }
}

QString NoteEditorView::metaText() const
{
    return m_edited->text() + QStringLiteral(" · ") + m_count->text();
}

QStringList NoteEditorView::backlinkTitles() const
{
    return m_backlinkTitles;
}

QString NoteEditorView::backlinksHeading() const
{
    return m_backlinkHeading->text();
}

QString NoteEditorView::blockCountText(int count)
{
    return QString::number(count) + QStringLiteral(" block") + (count == 1 ? QString() : QStringLiteral("s"));
}

void NoteEditorView::clickEndArea()
{
    m_doc->appendBlock();
}

bool NoteEditorView::dropOnEndArea(const QMimeData* data)
{
    const std::optional<QUuid> dragged = DragPayloads::read(data, DragPayloadKind::blockRef);
    // blockIndex looks in this page's document, so a block dragged from another note is refused.
    if (!dragged || !m_doc->blockIndex(*dragged))
        return false;
    m_doc->moveBlock(*dragged, std::nullopt);
    return true;
}

// Puts the caret at the start of the first block that can hold it, and returns false when the note
// has none. The three kinds passed over are those hasBlockTextView rules out in EditorDocKeys.cpp,
// so a new kind without a text view has to be added in both places.
bool NoteEditorView::submitTitle()
{
    for (const BlockData& block : m_doc->blocks()) {
        switch (block.kind) {
        case BlockKind::divider:
        case BlockKind::database:
        case BlockKind::drawing:
            continue;
        default:
            m_model.editorOps().ui().focus(block.id, 0);
            return true;
        }
    }
    return false;
}

// The page does not keep the focus itself: it passes it to the locked view, else to the first text
// block, else to the title.
void NoteEditorView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (isLocked())
        m_locked->setFocus(event->reason());
    else if (!submitTitle())
        m_title->setFocus(event->reason());
}

// Lists what Tab can reach inside one part, in the order to visit it: the part itself and its
// descendants are gathered as the window's focus chain has them, then sorted by their place from
// left to right.
QList<QWidget*> NoteEditorView::tabStopsIn(QWidget* part) const
{
    QList<QWidget*> stops;
    if (!part || !part->isVisibleTo(this))
        return stops;
    const auto takesTab = [this](QWidget* widget) {
        // A widget with a focus proxy would pass the focus on, and the proxy is found by itself if
        // it lies in the part.
        return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(this)
            && !widget->focusProxy();
    };
    if (takesTab(part))
        stops << part;
    // The window's focus chain keeps each part's own order (a header's buttons left to right).
    QWidget* top = window();
    for (QWidget* widget = top->nextInFocusChain(); widget && widget != top; widget = widget->nextInFocusChain()) {
        if (widget != part && part->isAncestorOf(widget) && takesTab(widget))
            stops << widget;
    }
    // Side by side in the part, left to right (a to-do's check, its text, its progress pill);
    // within one of its children, in that child's own order.
    const auto across = [part](QWidget* stop) {
        QWidget* child = stop;
        // Climbs to the part's direct child that holds the stop and takes its x. For the part
        // itself the climb runs up to the window and gives 0.
        while (child->parentWidget() && child->parentWidget() != part)
            child = child->parentWidget();
        return child->parentWidget() == part ? child->x() : 0;
    };
    // Stable, so stops within the same child, which share one x, keep the chain's order.
    std::stable_sort(stops.begin(), stops.end(), [&](QWidget* a, QWidget* b) { return across(a) < across(b); });
    return stops;
}

// Moves the keyboard to the next or previous stop. It finds the part that holds the focus, tries
// the stop beside it in that part, then goes through the following parts until one has a stop, and
// past the page's end takes the window's next control. Qt's focus chain alone would not do,
// because a block without a row has no widget in it. Returns false when the walk finds nowhere to
// go.
bool NoteEditorView::focusNextPrevChild(bool next)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused && m_leftFrom && isAncestorOf(m_leftFrom) && m_leftFrom->isVisible())
        focused = m_leftFrom;
    if (!focused || !isAncestorOf(focused))
        return QWidget::focusNextPrevChild(next);
    // The page's parts in the order they show; a block is found by id and gets its row when needed.
    struct Part {
        QWidget* widget = nullptr;
        std::optional<QUuid> block;
    };
    QList<Part> parts{{m_header, {}}};
    const bool open = m_content->currentWidget() == m_scroll;
    if (open) {
        parts << Part{m_title, {}};
        for (const QUuid& block : m_list->shownBlocks())
            parts << Part{nullptr, block};
        parts << Part{m_backlinks, {}};
    } else {
        parts << Part{m_content->currentWidget(), {}};
    }
    const auto widgetOf = [this](const Part& part) -> QWidget* {
        if (!part.block)
            return part.widget;
        // ensureRow builds a row for a block that has none, so this is called just for the parts
        // the walk reaches.
        QWidget* row = m_list->row(*part.block);
        return row ? row : m_list->ensureRow(*part.block);
    };
    // The part holding the keyboard: rows are asked by what they hold, not made.
    qsizetype at = -1;
    for (qsizetype i = 0; i < parts.size() && at < 0; ++i) {
        QWidget* widget = parts[i].block ? static_cast<QWidget*>(m_list->row(*parts[i].block)) : parts[i].widget;
        if (widget && (widget == focused || widget->isAncestorOf(focused)))
            at = i;
    }
    if (at < 0)
        return QWidget::focusNextPrevChild(next);
    QList<QWidget*> stops = tabStopsIn(widgetOf(parts[at]));
    // The keyboard on a part that is no stop itself (a row) counts as before its first stop.
    qsizetype stop = stops.indexOf(focused);
    // The focus may sit on a child of a stop; that stop then counts as the current one.
    if (stop < 0) {
        for (qsizetype i = 0; i < stops.size() && stop < 0; ++i) {
            if (stops[i]->isAncestorOf(focused))
                stop = i;
        }
    }
    // Chosen so the step below lands inside the list: forward gives -1 + 1 = 0, backward with 3
    // stops gives 3 - 1 = 2.
    if (stop < 0)
        stop = next ? -1 : stops.size();
    QWidget* target = nullptr;
    if (stop + (next ? 1 : -1) >= 0 && stop + (next ? 1 : -1) < stops.size())
        target = stops[stop + (next ? 1 : -1)];
    // Parts without stops, such as a hidden backlink section, are passed over. Forward enters a
    // part at its first stop, backward at its last.
    for (qsizetype i = at + (next ? 1 : -1); !target && i >= 0 && i < parts.size(); i += next ? 1 : -1) {
        stops = tabStopsIn(widgetOf(parts[i]));
        if (!stops.isEmpty())
            target = next ? stops.first() : stops.last();
    }
    if (!target) {
        // Past the page's ends: on to the window's controls around it.
        QWidget* widget = this;
        // Skips the page's own widgets and whatever is hidden, disabled or closed to Tab. Coming
        // round to the page means the window has no other stop.
        do {
            widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain();
        } while (widget != this && (isAncestorOf(widget) || !(widget->focusPolicy() & Qt::TabFocus)
                     || !widget->isEnabled() || !widget->isVisible()));
        if (widget == this)
            return false;
        target = widget;
    }
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // The header and the window's other controls lie outside the scrolled widget, so scrolling is
    // for targets in the column, with a margin of 48 pixels above and below.
    if (m_scroll->widget() && m_scroll->widget()->isAncestorOf(target))
        m_scroll->ensureWidgetVisible(target, 0, 48);
    return true;
}

void NoteEditorView::keyPressEvent(QKeyEvent* event)
{
    // A text block keeps Tab for indenting; Ctrl+Tab and Ctrl+Shift+Tab move on from it, as in the
    // desktop's other editors that keep Tab.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Shift+Tab can reach Qt as Backtab or as Tab with Shift, so both forms are tested.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        && (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))) {
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The filter sits on the window from showEvent on. The answer of focusNextPrevChild is passed
// back, so the window still gets the key when the page could not move the focus.
bool NoteEditorView::eventFilter(QObject* watched, QEvent* event)
{
    // With nothing focused the window itself hears Tab; the page takes it when it had the keyboard.
    if (watched == m_watchedWindow && event->type() == QEvent::KeyPress && !QApplication::focusWidget() && m_leftFrom
        && isAncestorOf(m_leftFrom) && m_leftFrom->isVisible()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool others = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (!others && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab))
            return focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
    }
    return QWidget::eventFilter(watched, event);
}

void NoteEditorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page may be shown in a different window than before, so the filter moves with it. A page
    // that is its own window needs none.
    if (window() != this && window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    // Set again here, since leave cleared it when the page was hidden.
    m_model.setActiveEditor(m_doc.get());
    titleFocusCheck();
}

void NoteEditorView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimising is no leaving; anything else that takes the page off screen ends the editing.
    if (event->spontaneous())
        return;
    leave();
}

// Runs on hiding and again on destruction, so it must stand being called twice.
void NoteEditorView::leave()
{
    m_doc->flush();
    // Another page may have made itself the active editor by now; that one must stay.
    if (m_model.activeEditor() == m_doc.get())
        m_model.setActiveEditor(nullptr);
    m_model.editorOps().ui().setSlashBlock(std::nullopt);
    if (SlashMenuPresenter* panel = SlashMenuPresenter::shared())
        panel->hide();
}

void NoteEditorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
}

void NoteEditorView::titleFocusCheck()
{
    NotesUI& ui = m_model.editorOps().ui();
    // A request for another note is left for that note's page.
    if (ui.focusTitleFor() != m_noteID)
        return;
    // Cleared first, so the request is used once. The zero delay puts setFocus after the event
    // being handled, and m_title as context drops the call if the title is deleted before.
    ui.setFocusTitleFor(std::nullopt);
    QTimer::singleShot(0, m_title, [title = m_title] { title->setFocus(Qt::OtherFocusReason); });
}

void NoteEditorView::showHistory()
{
    // Typing still waiting is saved first, so the history opens on the current text.
    m_doc->flush();
    m_model.editorOps().ui().setShowHistory(true);
}

void NoteEditorView::historyRequested()
{
    NotesUI& ui = m_model.editorOps().ui();
    if (!ui.showHistory()) {
        closeHistory();
        return;
    }
    // A hidden note's versions stay hidden with it.
    if (isLocked()) {
        ui.setShowHistory(false);
        return;
    }
    if (m_sheet)
        return;
    Note* note = m_model.note(m_noteID);
    if (!note)
        return;
    auto* sheet = new QDialog(this, Qt::Sheet);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(QStringLiteral("Version History"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    // The callback clears the flag, whose change signal comes back here and closes the sheet, then
    // reloads the blocks so the page shows the note as the history view left it.
    m_history = new VersionHistoryView(m_model, *note, [this] {
        m_model.editorOps().ui().setShowHistory(false);
        m_doc->reload();
    }, sheet);
    layout->addWidget(m_history);
    // Dismissed any other way, the sheet only clears the request.
    connect(sheet, &QDialog::rejected, this, [this] { m_model.editorOps().ui().setShowHistory(false); });
    m_sheet = sheet;
    // open returns at once, unlike exec, so the caller goes on while the sheet is up.
    sheet->open();
}

void NoteEditorView::closeHistory()
{
    // m_sheet is cleared and the connections to this view are cut before close, since closing a
    // dialog emits rejected, which would come back to the flag and this method.
    if (QDialog* sheet = m_sheet) {
        m_sheet = nullptr;
        sheet->disconnect(this);
        sheet->close();
    }
}

VersionHistoryView* NoteEditorView::historyView() const
{
    // After closeHistory the view lives until Qt deletes the closed sheet, so m_sheet decides and
    // not m_history alone.
    return m_sheet ? m_history.data() : nullptr;
}
