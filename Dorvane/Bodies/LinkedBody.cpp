/*
 * Shows the to-dos of the note a sticky points to and sends edits back to that note. Signals from
 * the model, its context, the lock notices and the sticky lead to rebuild, which picks the state,
 * filters the blocks and hands them to syncRows, where rows are matched to blocks by id. Edits go
 * the other way: commit, addTodo and the row handlers call LinkedTodoOperations and leave the rows
 * to a later rebuild. Only syncRows changes m_rows, m_order, m_blocks and m_plain, so they stay in
 * step. Sticky and note are looked up by id at each use; no pointer to them is kept.
 */
#include "Bodies/LinkedBody.h"

#include "Checklist.h"
#include "Markdown.h"
#include "Model/AppModel.h"
#include "Model/LinkedTodoOperations.h"
#include "Model/NoteLockService.h"
#include "Model/NoteOps.h"
#include "Model/StickyOps.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Sticky.h"
#include "UI/BodyScroll.h"
#include "UI/Icons.h"
#include "UI/InkCheck.h"
#include "UI/RowOrder.h"
#include "UI/RowTextField.h"
#include "UI/StickyWatch.h"
#include "UI/SymbolLabel.h"
#include "UI/Theme.h"
#include "UI/TodoRow.h"
#include "UuidKey.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal headerOpacity = 0.55;
constexpr qreal deletedOpacity = 0.6;
constexpr qreal unlockOpacity = 0.7;
constexpr qreal addOpacity = 0.55;

// A borderless button of a symbol and a line of text at an opacity.
class SymbolButton : public QAbstractButton {
public:
    SymbolButton(const QString& symbol, const QString& text, qreal opacity, QWidget* parent)
        : QAbstractButton(parent), m_symbol(symbol), m_opacity(opacity), m_font(Theme::systemFont(12))
    {
        setText(text);
        setAccessibleName(text);
        // A click leaves the keyboard where it is, so pressing the button does not itself take the
        // focus from a row being typed in.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }
    // Set from outside by applyColours. It is a plain field, so a new value shows only at the next
    // paint.
    Theme::DynamicColor ink = Theme::text();

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(m_font);
        const qreal side = std::ceil(metrics.height());
        return QSizeF(side + SymbolLabel::gap + std::ceil(metrics.horizontalAdvance(text())) + 1, side).toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Pressing dims the button further on top of its own opacity: 0.7 becomes 0.49, 0.55
        // becomes 0.385.
        painter.setOpacity(m_opacity * (isDown() ? 0.7 : 1.0));
        const QColor color = ink.resolve(Theme::appearanceOf(this));
        const qreal side = std::ceil(QFontMetricsF(m_font).height());
        // Centres the symbol when the button is higher than its line: at height 20 and side 15 it
        // starts at 2.5.
        Icons::paint(painter, QRectF(0, (height() - side) / 2, side, side), m_symbol, 12, color);
        painter.setFont(m_font);
        painter.setPen(color);
        painter.drawText(QRectF(side + SymbolLabel::gap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
    }

private:
    QString m_symbol;
    qreal m_opacity;
    QFont m_font;
};

// The index counts in the whole block list, not among the visible rows. Two of five done reads
// "2/5", or "▸ 2/5" when the block is folded; a block without progress gives an empty string,
// which syncRows turns into no progress at all.
QString progressText(const QList<BlockData>& blocks, int i)
{
    const std::optional<Checklist::Progress> progress = Checklist::progress(blocks, i);
    if (!progress)
        return {};
    return (blocks[i].folded ? QStringLiteral("▸ ") : QString()) + QString::number(progress->done) + QStringLiteral("/")
        + QString::number(progress->total);
}

} // namespace

LinkedBody::LinkedBody(AppModel& model, const QUuid& stickyID, QWidget* parent)
    : QWidget(parent), m_id(stickyID), m_model(model)
{
    m_scroll = fillWithScroll(*this);

    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = new QVBoxLayout(content);
    // Rows start leadingSlack further left than the other widgets. The indented helper adds that
    // slack back, so header, title and buttons begin exactly sideInset from the edge.
    stack->setContentsMargins(sideInset - TodoRow::leadingSlack, 0, sideInset, 8);
    stack->setSpacing(0);
    const auto indented = [&](QWidget* widget, int above, int below) {
        auto* box = new QHBoxLayout;
        box->setContentsMargins(TodoRow::leadingSlack, above, 0, below);
        box->addWidget(widget, 0, Qt::AlignLeft);
        stack->addLayout(box);
    };

    m_header = new SymbolLabel(QStringLiteral("link"), QStringLiteral("Live view of note"), SymbolLabel::captionFont(), headerOpacity,
                               content);
    indented(m_header, 0, 2);
    m_deleted = new QLabel(QStringLiteral("This note was deleted."), content);
    m_deleted->setTextFormat(Qt::PlainText);
    m_deleted->setFont(Theme::bodyFont());
    indented(m_deleted, 0, 0);
    m_title = new QLabel(content);
    // A title that looks like HTML is shown as typed; by default QLabel would detect rich text and
    // render it.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Theme::systemFont(14, QFont::DemiBold));
    m_title->setWordWrap(true);
    indented(m_title, 0, 4);
    m_unlock = new SymbolButton(QStringLiteral("lock.fill"), QStringLiteral("Locked — click to unlock"), unlockOpacity,
                                content);
    indented(m_unlock, 0, 0);
    // Rows have a layout of their own, so a row's index in m_order is also its place there,
    // whatever stands above or below.
    m_rowStack = new QVBoxLayout;
    m_rowStack->setSpacing(0);
    stack->addLayout(m_rowStack);
    m_add = new SymbolButton(QStringLiteral("plus"), QStringLiteral("Add to-do"), addOpacity, content);
    indented(m_add, 4, 0);
    // Takes up the spare height, so a short list stays at the top of the sticky.
    stack->addStretch(1);
    m_scroll->setWidget(content);
    // The scroll area fills its content by default; the paper shows through.
    content->setAutoFillBackground(false);

    // Without a note or a lock service the click does nothing. The view is not changed here:
    // unlockedChanged brings the rebuild that shows the to-dos.
    connect(m_unlock, &QAbstractButton::clicked, this, [this] {
        AppModel& model = m_model;
        const Sticky* sticky = model.sticky(m_id);
        const Note* note = sticky ? model.note(sticky->noteUUID()) : nullptr;
        if (NoteLockService* lock = NoteLockService::shared(); note && lock)
            lock->unlock(note->uuid(), note->title());
    });
    connect(m_add, &QAbstractButton::clicked, this, &LinkedBody::addTodo);
    connect(&model, &AppModel::deskRevisionChanged, this, &LinkedBody::rebuild);
    connect(&model, &AppModel::notesChanged, this, &LinkedBody::rebuild);
    connect(&NoteLockNotices::shared(), &NoteLockNotices::unlockedChanged, this, &LinkedBody::rebuild);
    // Undo and redo write the note's blocks straight back.
    connect(&model.context(), &ModelContext::objectChanged, this, [this](PersistentObject* object, int attribute) {
        // The attribute is a bare number, so it is compared only once the object is known to be a
        // Note. The sticky's note is looked up at each change, so linking to another note needs no
        // new connection.
        auto* note = dynamic_cast<Note*>(object);
        if (!note || (attribute != Note::Attr::blocksData && attribute != Note::Attr::title && attribute != Note::Attr::locked))
            return;
        const Sticky* sticky = m_model.sticky(m_id);
        if (sticky && sticky->noteUUID() == note->uuid())
            rebuild();
    });
    StickyWatch::watch(model, m_id, this, [this](int attribute) {
        if (attribute == Sticky::Attr::noteUUID)
            rebuild();
        else if (attribute == Sticky::Attr::colorRaw)
            applyColours();
    });
    // Until this first call m_state says deleted, whatever the note is.
    rebuild();
    applyColours();
}

QList<TodoRow*> LinkedBody::rows() const
{
    QList<TodoRow*> out;
    // The hash has no order of its own; m_order supplies it.
    for (const QUuid& id : m_order)
        out << m_rows.value(id);
    return out;
}

void LinkedBody::rebuild()
{
    AppModel& model = m_model;
    const Sticky* sticky = model.sticky(m_id);
    const Note* note = sticky ? model.note(sticky->noteUUID()) : nullptr;
    // A missing sticky ends up here too, since it leaves the note null.
    if (!note)
        m_state = State::deleted;
    else if (model.noteOps().isNoteLocked(*note))
        m_state = State::locked;
    else
        m_state = State::live;
    m_deleted->setVisible(m_state == State::deleted);
    m_title->setVisible(m_state != State::deleted);
    m_unlock->setVisible(m_state == State::locked);
    m_add->setVisible(m_state == State::live);
    if (note && m_title->text() != note->title())
        m_title->setText(note->title());
    // The empty lists make syncRows drop all rows together with their drafts and cached blocks;
    // going live again builds them anew from the note.
    if (m_state != State::live) {
        // No to-do of a locked note is read or shown.
        syncRows({}, {});
        return;
    }
    const QList<BlockData> blocks = note->blocks();
    const QList<bool> hidden = Checklist::hidden(blocks, [&](int i) { return blocks[i].folded; });
    // Each block keeps its index in the full list, which progressText needs. With blocks text,
    // to-do, to-do and only the last one hidden, the result is the single pair of index 1 and its
    // block.
    QList<std::pair<int, BlockData>> visible;
    for (int i = 0; i < blocks.size(); ++i) {
        if (blocks[i].kind == BlockKind::todo && !hidden[i])
            visible.push_back({i, blocks[i]});
    }
    syncRows(blocks, visible);
}

// Gives a row without text or done state; syncRows stores it, places it and fills it. The handlers
// capture the block's id rather than its data, so they work from what was last read.
TodoRow* LinkedBody::makeRow(const QUuid& blockID)
{
    const Sticky* sticky = m_model.sticky(m_id);
    auto* row = new TodoRow(sticky ? sticky->color() : PaperColor::sky);
    connect(row->check(), &QAbstractButton::clicked, this, [this, blockID] {
        AppModel& model = m_model;
        if (Sticky* sticky = model.sticky(m_id))
            LinkedTodoOperations::tick(model, *sticky, blockID);
    });
    RowTextField* field = row->field();
    connect(field, &RowTextField::edited, this, [this, blockID, row](const QString& draft) {
        // Typing writes nothing to the note; only the spoken label follows the draft until commit.
        row->check()->setAccessibleName(TodoRow::checkLabel(m_blocks.value(blockID).done, draft));
    });
    connect(field, &RowTextField::focusLeft, this, [this, blockID] { commit(blockID); });
    // The window can go while the row is typed in (closed, hidden, moved to another desk set, the
    // app quitting) or lose the keyboard with its window: the row is written then too.
    field->installEventFilter(this);
    connect(field, &RowTextField::focusEntered, this, [this] {
        if (m_watchesQuit || !QCoreApplication::instance())
            return;
        // One connection serves the whole body, made when a row first gets the keyboard. The flag
        // keeps later focus changes from adding more.
        m_watchesQuit = true;
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
                commit(it.key());
        });
    });
    connect(field, &RowTextField::submitted, this, [this, blockID] {
        // The draft is stored first, so the to-do is added to a note that already holds this row's
        // text.
        commit(blockID);
        AppModel& model = m_model;
        if (Sticky* sticky = model.sticky(m_id))
            LinkedTodoOperations::add(model, *sticky, blockID);
    });
    return row;
}

// Works in two passes: rows are removed, made and placed only if the ids or their order changed,
// then each row's contents are refreshed. Going from A, B, C to A, D, C drops B, makes D and
// reuses A and C with their focus and drafts.
void LinkedBody::syncRows(const QList<BlockData>& blocks, const QList<std::pair<int, BlockData>>& visible)
{
    QList<QUuid> order;
    order.reserve(visible.size());
    for (const auto& [index, block] : visible)
        order << block.id;
    if (order != m_order) {
        const UuidSet keep(order.begin(), order.end());
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            if (keep.contains(it.key())) {
                ++it;
                continue;
            }
            // Gone with its draft; a key press may still be on its way to it. Hiding it takes the
            // keyboard from it: nothing it says then may write the note while this sync runs.
            TodoRow* gone = it.value();
            // Removed while the iterator is still valid, since erase ends its use. With these
            // entries gone, a late commit for this id finds nothing and returns.
            m_blocks.remove(it.key());
            m_plain.remove(it.key());
            it = m_rows.erase(it);
            m_rowStack->removeWidget(gone);
            // The filter and the connections must go before hide, because a Hide event or a lost
            // focus would otherwise reach commit.
            gone->field()->removeEventFilter(this);
            gone->field()->disconnect(this);
            gone->check()->disconnect(this);
            gone->hide();
            gone->deleteLater();
        }
        for (qsizetype i = 0; i < order.size(); ++i) {
            TodoRow* row = m_rows.value(order[i]);
            if (!row) {
                row = makeRow(order[i]);
                m_rows.insert(order[i], row);
            }
            placeRow(*m_rowStack, int(i), row);
        }
        m_order = order;
    }
    // Runs even when the order is the same, as text, done state, indent or progress can change
    // without it.
    for (const auto& [index, block] : visible) {
        TodoRow* row = m_rows.value(block.id);
        if (!row)
            continue;
        const QString plain = Markdown::plain(block.text);
        // Typing wins over a change coming in; the field takes the stored text once it is left.
        const auto known = m_plain.constFind(block.id);
        // A field out of focus is reset only if its plain text changed since the last sync, so a
        // tick or a new indent leaves it alone.
        if (!row->field()->hasFocus() && (known == m_plain.constEnd() || *known != plain || !m_blocks.contains(block.id)))
            row->field()->setText(plain);
        m_plain.insert(block.id, plain);
        // This copy is what commit compares a draft with, and where the edited handler finds the
        // done state.
        m_blocks.insert(block.id, block);
        row->setDone(block.done);
        row->setIndent(block.indent);
        const QString progress = progressText(blocks, index);
        row->setProgress(progress.isEmpty() ? std::nullopt : std::optional<QString>(progress));
        // Takes the field's text rather than the block's, so a row being typed in is announced
        // with its draft.
        row->check()->setAccessibleName(TodoRow::checkLabel(block.done, row->field()->text()));
    }
}

void LinkedBody::commit(const QUuid& blockID)
{
    TodoRow* row = m_rows.value(blockID);
    const auto block = m_blocks.constFind(blockID);
    if (!row || block == m_blocks.constEnd())
        return;
    const QString draft = row->field()->text();
    // Compares with the plain form, not the stored Markdown, so leaving an untouched row does not
    // rewrite the block and lose its formatting. It also lets several triggers call commit for one
    // edit: once the stored text has been read back, there is no difference left to write.
    if (draft == Markdown::plain(block->text))
        return;
    AppModel& model = m_model;
    if (Sticky* sticky = model.sticky(m_id))
        LinkedTodoOperations::setText(model, *sticky, blockID, draft);
}

bool LinkedBody::eventFilter(QObject* watched, QEvent* event)
{
    // The cast relies on the type check before it. Only focus lost along with the window counts
    // here; other ways of leaving a row are left to focusLeft.
    const bool leaving = event->type() == QEvent::Hide
        || (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason);
    if (leaving) {
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            if (it.value()->field() == watched) {
                commit(it.key());
                break;
            }
        }
    }
    // The event is only observed, and still reaches the field.
    return QWidget::eventFilter(watched, event);
}

void LinkedBody::addTodo()
{
    AppModel& model = m_model;
    Sticky* sticky = model.sticky(m_id);
    if (!sticky)
        return;
    // The last to-do is asked for at the click instead of being taken from m_order. A note without
    // to-dos passes no block id.
    const QList<StickyOps::LinkedTodo> todos = model.stickyOps().linkedTodos(*sticky);
    LinkedTodoOperations::add(model, *sticky, todos.isEmpty() ? std::nullopt : std::optional<QUuid>(todos.last().block.id));
}

void LinkedBody::applyColours()
{
    const Sticky* sticky = m_model.sticky(m_id);
    const PaperColor color = sticky ? sticky->color() : PaperColor::sky;
    const Theme::DynamicColor ink = inkColor(color);
    // Labels take a fixed colour through their palette, while the header, buttons and rows are
    // given a colour they can resolve themselves. This is why a change of appearance has to come
    // through here again.
    const QColor resolved = ink.resolve(Theme::appearanceOf(this));
    m_header->setInk(ink);
    // Both buttons are created as SymbolButton in the constructor, which makes the cast valid; the
    // header knows only their base class because the type is local to this file.
    static_cast<SymbolButton*>(m_unlock)->ink = ink;
    static_cast<SymbolButton*>(m_add)->ink = ink;
    for (QLabel* label : {m_title, m_deleted}) {
        QPalette palette = label->palette();
        QColor text = resolved;
        if (label == m_deleted)
            text.setAlphaF(float(deletedOpacity));
        palette.setColor(QPalette::WindowText, text);
        label->setPalette(palette);
    }
    for (TodoRow* row : std::as_const(m_rows))
        row->setColor(color);
    update();
}

// The palettes applyColours sets belong to the child labels, so they do not come back here as a
// change of this widget and start a loop.
void LinkedBody::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new appearance resolves the ink again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColours();
}
