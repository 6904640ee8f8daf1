/*
 * Shows one column of notes, with a header, a search field and either the list or a placeholder,
 * and draws the rows itself. Typed text goes to `NotesUI`; a change of filter or a reset of the
 * list model then runs `rebuilt`, which refreshes title, field and clear button, picks list or
 * placeholder, and ends in `followSelection`. The selection runs two ways: a new current row opens
 * its note through `chosen`, and a note selected elsewhere moves the current row through
 * `followSelection`. The flag `m_following` keeps the second way from setting off the first.
 * Entering the search field also starts reading note texts in small parts, ahead of the first key.
 */
#include "Notes/NoteListView.h"

#include "Model/AppModel.h"
#include "Model/FolderOps.h"
#include "Model/Folders.h"
#include "Model/NoteOps.h"
#include "Model/NotesUI.h"
#include "Model/StickyOps.h"
#include "Model/URLRouter.h"
#include "Notes/EmptyState.h"
#include "Notes/NoteListModel.h"
#include "Notes/TypeAhead.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "UI/ActionItem.h"
#include "UI/Components.h"
#include "UI/Icons.h"
#include "UI/KeyCaps.h"
#include "UI/StickyMenus.h"
#include "UI/Theme.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The list's rows. The keys go from note to note: the date headings between them only fold.
class NoteRows : public QListView {
public:
    explicit NoteRows(QWidget* parent) : QListView(parent), m_typeAhead(new TypeAhead(this)) {}

    // Typed characters reach the list's own search while the type-ahead helper allows it;
    // otherwise they are dropped here and the current row stays.
    void keyboardSearch(const QString& search) override
    {
        if (m_typeAhead->allowed())
            QListView::keyboardSearch(search);
    }

    // Brings a row into view: the list's top when the row is on screen from there (so the Pinned
    // and Today headings show), else just enough to show it. A list not shown yet waits for its size.
    void reveal(const QModelIndex& index)
    {
        // Held as a persistent index, so it follows its row if rows move before the list is shown,
        // and turns invalid if the model resets. A later request replaces an earlier one.
        m_reveal = index;
        if (isVisible())
            revealNow();
    }

protected:
    // Carries out a reveal asked for while the list was hidden; with none waiting, nothing
    // scrolls.
    void showEvent(QShowEvent* event) override
    {
        QListView::showEvent(event);
        revealNow();
    }
    void paintEvent(QPaintEvent* event) override
    {
        // The delegate is told which area is being repainted, so it can leave out text that lies
        // outside it. The area is cleared again after painting, because an empty one means "draw
        // everything" to a paint call that comes from elsewhere.
        auto* rows = qobject_cast<NoteRowDelegate*>(itemDelegate());
        if (rows)
            rows->setExposed(event->rect());
        QListView::paintEvent(event);
        if (rows)
            rows->setExposed({});
    }
    // A small label of the note beside the pointer, not the whole row under it: the row or folder
    // the note will land in stays in sight.
    void startDrag(Qt::DropActions supportedActions) override
    {
        // The selection may hold rows the model does not let be dragged; with none left over there
        // is no drag.
        QModelIndexList indexes;
        for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
            if (model()->flags(index) & Qt::ItemIsDragEnabled)
                indexes << index;
        }
        if (indexes.isEmpty())
            return;
        QMimeData* data = model()->mimeData(indexes);
        if (!data)
            return;
        // The drag takes ownership of the mime data. `exec` returns once the drop or cancel has
        // happened, and its label shows the first dragged row's title.
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        QPoint hotSpot;
        drag->setPixmap(NoteListView::dragImage(indexes.first().data().toString(), *this, &hotSpot));
        drag->setHotSpot(hotSpot);
        drag->exec(supportedActions, defaultDropAction());
    }
    void revealNow()
    {
        // Taking the index out and clearing it in one step serves each request once; a later show
        // of the list does not scroll again.
        const QModelIndex index = std::exchange(m_reveal, QPersistentModelIndex());
        if (!index.isValid())
            return;
        const QRect row = visualRect(index);
        if (row.isValid() && row.top() >= 0 && row.bottom() < viewport()->height())
            return;
        // Both rectangles move with the scroll position, so their difference is the row's distance
        // from the list's start wherever it is scrolled. In a viewport 600 high, with the first
        // row's top at -300 and the wanted row from -40 to 30, the distance is 330: it fits, so
        // the list goes to its top. At 600 or more, or without a valid rectangle, `scrollTo` does
        // the least scrolling needed.
        const QRect first = visualRect(model()->index(0, 0));
        if (row.isValid() && first.isValid() && row.bottom() - first.top() < viewport()->height())
            verticalScrollBar()->setValue(0);
        else
            scrollTo(index);
    }
    // A right click opens the row's menu on that row; it chooses nothing.
    void mousePressEvent(QMouseEvent* event) override
    {
        // Kept from the base class, the press changes neither the current row nor the selection,
        // so `chosen` does not run and no note opens. The context menu arrives as an event of its
        // own.
        if (event->button() == Qt::RightButton)
            event->accept();
        else
            QListView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The base class did not see the press, so it is not given the release either.
        if (event->button() == Qt::RightButton)
            event->accept();
        else
            QListView::mouseReleaseEvent(event);
    }
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        // The base class proposes a row, then rows that cannot be selected are stepped over in the
        // direction of the move. With notes at 1, 2 and 4 and headings at 0 and 3, Down from 2
        // lands on 3 and goes on to 4; Up from 1 lands on 0, then runs off the list to an invalid
        // index, and the cursor stays at 1.
        const QModelIndex from = currentIndex();
        QModelIndex next = QListView::moveCursor(action, modifiers);
        const int step = !from.isValid() || next.row() >= from.row() ? 1 : -1;
        while (next.isValid() && !(model()->flags(next) & Qt::ItemIsSelectable))
            next = model()->index(next.row() + step, 0);
        // No note beyond the heading: the cursor stays.
        return next.isValid() ? next : from;
    }

private:
    // The row waiting to be brought into view; invalid while none waits.
    QPersistentModelIndex m_reveal;
    TypeAhead* m_typeAhead;
};

// The rounded field behind the search row, marked while its field has the keyboard.
class SearchRow : public QWidget {
public:
    using QWidget::QWidget;

    // The row paints the focus mark, not the field, so it has to watch the field's focus events to
    // know when to repaint.
    void setField(QWidget* field)
    {
        m_field = field;
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The event is only observed: it is passed on, so the field still handles its own focus.
        if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            update();
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Theme::Appearance look = Theme::appearanceOf(this);
        painter.fillPath(Theme::continuousRoundedRect(QRectF(rect()), 8), Theme::controlFill().resolve(look));
        if (m_field && m_field->hasFocus())
            paintFocusMark(painter, QRectF(rect()), 8, look);
    }

private:
    QWidget* m_field = nullptr;
};

// One symbol, drawn at a text size in a token colour.
class SymbolIcon : public QWidget {
public:
    SymbolIcon(const QString& symbol, qreal size, const Theme::DynamicColor& color, QWidget* parent)
        : QWidget(parent), m_symbol(symbol), m_size(size), m_color(color)
    {
        // Leaves 2 pixels around the symbol on each side: size 12 gives a 16 by 16 widget. A
        // fraction in the size is cut off.
        setFixedSize(int(size) + 4, int(size) + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        Icons::paint(painter, QRectF(rect()), m_symbol, m_size, m_color.resolve(Theme::appearanceOf(this)));
    }

private:
    QString m_symbol;
    qreal m_size;
    Theme::DynamicColor m_color;
};

} // namespace

// Lets what lies behind the widget show through. A scroll area's viewport is a widget with a fill
// flag of its own, so it has to be cleared as well.
void clearBackground(QWidget& widget)
{
    QPalette clear = widget.palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    widget.setPalette(clear);
    widget.setAutoFillBackground(false);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(&widget))
        area->viewport()->setAutoFillBackground(false);
}

namespace {

// Lays out at most `lines` lines of text in `width`; the last line shown is cut where it must be.
void drawWrapped(QPainter& painter, const QPointF& origin, qreal width, int lines, const QString& text, const QFont& font,
    int coloredPrefix, const QColor& prefixColor, const QColor& color)
{
    QTextLayout layout(text, font);
    QTextCharFormat prefix;
    prefix.setForeground(prefixColor);
    QTextCharFormat rest;
    rest.setForeground(color);
    // Two ranges colour the text: the prefix, then the rest. A prefix of 5 in a text of 40 gives 0
    // to 5 and 5 to 40. The prefix must not be longer than the text, or the second length turns
    // negative.
    layout.setFormats({{0, coloredPrefix, prefix}, {coloredPrefix, int(text.size()) - coloredPrefix, rest}});
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    // A short text runs out of lines before the limit and ends the loop. Text beyond the last
    // allowed line gets no line at all, so it is not drawn, and no ellipsis marks the cut.
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    painter.save();
    // `y` is now the summed height of the lines made, so the clip holds glyphs to exactly those
    // lines. The save and restore keep this clip from reaching what is painted next.
    painter.setClipRect(QRectF(origin, QSizeF(width, y)));
    layout.draw(&painter, origin);
    painter.restore();
}

} // namespace

// Headings and notes differ in height, which is why the list must not be set to uniform item
// sizes.
QSize NoteRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const bool heading = index.data(NoteListModel::KindRole).toInt() == int(NoteListModel::RowKind::heading);
    return QSize(NoteListView::columnWidth, heading ? headingHeight : rowHeight);
}

void NoteRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Theme::Appearance look = Theme::appearanceOf(option.widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(option.rect).adjusted(8, 0, -8, 0);
    if (index.data(NoteListModel::KindRole).toInt() == int(NoteListModel::RowKind::heading)) {
        const bool folded = index.data(NoteListModel::FoldedRole).toBool();
        const QColor ink = Theme::textSecondary().resolve(look);
        const QRectF chevron(box.left() + 6, box.center().y() - 6, 12, 12);
        painter->save();
        // The origin moves to the chevron's centre first, so the quarter turn spins it in place:
        // pointing right while folded, down while open.
        painter->translate(chevron.center());
        if (!folded)
            painter->rotate(90);
        Icons::paint(*painter, QRectF(-6, -6, 12, 12), u"chevron.right", 9, ink);
        painter->restore();
        const QFont font = Theme::systemFont(11.5, QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(ink);
        const QString title = index.data(Qt::DisplayRole).toString();
        const qreal x = chevron.right() + 5;
        painter->drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
        // The count stands in only for rows that are hidden. In a row starting at 0, the box
        // starts at 8, the chevron spans 14 to 26 and the title starts at 31; a title 40 wide puts
        // the count at 76.
        if (folded) {
            const qreal after = x + QFontMetricsF(font).horizontalAdvance(title) + 5;
            painter->setPen(Theme::textTertiary().resolve(look));
            painter->drawText(QRectF(after, box.top(), box.right() - after, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                QString::number(index.data(NoteListModel::CountRole).toInt()));
        }
        // The view paints the next row with the same painter, so the save at the top is undone on
        // each way out of this method.
        painter->restore();
        return;
    }

    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QRectF back = box.adjusted(0, 1, 0, -1);
    if (selected)
        painter->fillPath(Theme::continuousRoundedRect(back, 8), Theme::accentSoft().resolve(look));
    else if (hovered)
        painter->fillPath(Theme::continuousRoundedRect(back, 8), Theme::hoverFill().resolve(look));

    // Marked while the keyboard moves through the list (after Tab), not after a click.
    if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange) && option.widget
        && option.widget->hasFocus())
        paintFocusMark(*painter, back, 8, look);

    // Outside this rectangle a note's row has only its background and focus mark. When the exposed
    // area misses it, the costly part, measuring and laying out text, is skipped. In a row
    // starting at 0 the content starts at 18, so repainting a strip 12 wide at the left edge draws
    // no text.
    const QRectF content = back.adjusted(10, 5, -10, -5);
    // A glyph's edge may stand a pixel or two outside its line.
    if (!m_exposed.isNull() && !QRectF(m_exposed).intersects(content.adjusted(-3, -3, 3, 3))) {
        painter->restore();
        return;
    }
    const QColor secondary = Theme::textSecondary().resolve(look);
    qreal x = content.left();
    const QFont titleFont = Theme::systemFont(13, QFont::DemiBold);
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    const QRectF titleLine(content.left(), content.top(), content.width(), titleHeight);
    if (index.data(NoteListModel::LockedRole).toBool()) {
        Icons::paint(*painter, QRectF(x, titleLine.top(), 12, titleHeight), u"lock.fill", 10, secondary);
        x += 12 + 6;
    }
    // The title gets what the marks leave between `x` and `right`. With content from 18 to 218, a
    // lock moves `x` to 36 and a pin moves `right` to 202, so the title is elided to 166.
    qreal right = content.right();
    if (index.data(NoteListModel::PinMarkRole).toBool()) {
        Icons::paint(*painter, QRectF(right - 12, titleLine.top(), 12, titleHeight), u"pin.fill", 10,
            Theme::orange().resolve(look));
        right -= 12 + 4;
    }
    painter->setFont(titleFont);
    painter->setPen(Theme::text().resolve(look));
    const QString title = QFontMetricsF(titleFont).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, right - x);
    painter->drawText(QRectF(x, titleLine.top(), right - x, titleHeight), Qt::AlignVCenter | Qt::AlignLeft, title);

    const QFont previewFont = Theme::systemFont(12);
    const QString preview = index.data(NoteListModel::PreviewRole).toString();
    // Preview and date are drawn as one wrapped text, with as many leading characters in the main
    // text colour as the date has. The colours fall right only while the model's preview text
    // starts with its date text.
    const int dateLength = int(index.data(NoteListModel::DateRole).toString().size());
    const qreal previewTop = titleLine.bottom() + 2;
    drawWrapped(*painter, QPointF(content.left(), previewTop), content.width(), 2, preview, previewFont, dateLength,
        Theme::text().resolve(look), secondary);

    const QFont folderFont = Theme::systemFont(11);
    const qreal folderHeight = QFontMetricsF(folderFont).height();
    // Measured up from the bottom of the content, not down from the preview, so the folder line
    // keeps its place whether the preview fills one line or two.
    const QRectF folderLine(content.left(), content.bottom() - folderHeight, content.width(), folderHeight);
    const QString space = index.data(NoteListModel::SpaceRole).toString();
    painter->setPen(Qt::NoPen);
    // The dot's colour comes from the stored space, the label beside it from the folder role. The
    // label starts 13 in: 7 for the dot and 6 for the gap.
    painter->setBrush(Theme::folderTint(space).resolve(look));
    painter->drawEllipse(QRectF(folderLine.left(), folderLine.center().y() - 3.5, 7, 7));
    painter->setFont(folderFont);
    painter->setPen(secondary);
    painter->drawText(folderLine.adjusted(13, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
        index.data(NoteListModel::FolderRole).toString());
    painter->restore();
}

NoteListView::NoteListView(AppModel& model, NotesUI& ui, FolderStore& folders, FolderOps& folderOps, QWidget* parent)
    : QWidget(parent), m_model(model), m_ui(ui), m_folders(folders), m_folderOps(folderOps)
{
    setFixedWidth(columnWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new ColumnHeader(false, this);
    m_title = new QLabel(header);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Theme::systemFont(15, QFont::DemiBold));
    header->content()->addWidget(m_title, 1);
    auto* newNote = new HeaderIconButton(QStringLiteral("square.and.pencil"), QStringLiteral("New note (Ctrl+N)"),
        [this] { m_model.noteOps().newNote(QString(), std::nullopt, {}, true); }, header);
    // Reached by Tab but not focused by a click, so clicking it leaves the keyboard where it was.
    newNote->setFocusPolicy(Qt::TabFocus);
    header->content()->addWidget(newNote);
    column->addWidget(header);

    auto* searchRow = new SearchRow(this);
    searchRow->setFixedHeight(28);
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(8, 0, 8, 0);
    searchLayout->setSpacing(6);
    auto* glass = new SymbolIcon(QStringLiteral("magnifyingglass"), 12, Theme::textSecondary(), searchRow);
    searchLayout->addWidget(glass);
    m_search = new QLineEdit(searchRow);
    m_search->setFrame(false);
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    clearBackground(*m_search);
    searchRow->setField(m_search);
    searchLayout->addWidget(m_search, 1);
    // Clears the search in `NotesUI`, not in the field; the field follows through `searchChanged`,
    // as it does for a change made anywhere else.
    m_clear = new BarButton(QStringLiteral("xmark.circle.fill"), QStringLiteral("Clear search"), Theme::textTertiary(),
        [this] { m_ui.setSearch(QString()); }, searchRow);
    m_clear->setFocusPolicy(Qt::TabFocus);
    searchLayout->addWidget(m_clear);
    auto* searchHolder = new QHBoxLayout;
    searchHolder->setContentsMargins(12, 0, 12, 8);
    searchHolder->addWidget(searchRow);
    column->addLayout(searchHolder);

    m_body = new QStackedWidget(this);
    m_listModel = new NoteListModel(model, ui, folders, this);
    m_list = new NoteRows(m_body);
    m_list->setModel(m_listModel);
    m_list->setItemDelegate(new NoteRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(false);
    // Rows in view are laid out at once, the rest of a long list in batches on the following turns.
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(200);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setDragEnabled(true);
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    m_list->setMouseTracking(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setAccessibleName(QStringLiteral("Notes"));
    clearBackground(*m_list);
    m_empty = new EmptyState(QStringLiteral("note.text"), QStringLiteral("No Notes"), {}, m_body);
    m_body->addWidget(m_list);
    m_body->addWidget(m_empty);
    column->addWidget(m_body, 1);

    m_search->installEventFilter(this);
    // `textEdited` reports the user's typing but not `setText`, so the writes back into the field
    // below do not return here as new searches.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_ui.setSearch(text); });
    // The field is written only when it differs: after ordinary typing the two are equal, and a
    // `setText` would throw the text cursor to the end in the middle of a word.
    connect(&m_ui, &NotesUI::searchChanged, this, [this] {
        if (m_search->text() != m_ui.search())
            m_search->setText(m_ui.search());
    });
    connect(&m_ui, &NotesUI::filterChanged, this, &NoteListView::rebuilt);
    connect(m_listModel, &QAbstractItemModel::modelReset, this, &NoteListView::rebuilt);
    connect(&m_model, &AppModel::selectedNoteChanged, this, &NoteListView::followSelection);
    // Must come after `setModel`, which gives the view a new selection model; a connection made
    // earlier would hang on the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) { chosen(current); });
    // Only headings are handled here, since a note already opens when its row becomes current.
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.data(NoteListModel::KindRole).toInt() == int(NoteListModel::RowKind::heading))
            toggleGroup(index);
    });
    // A point below the last row gives an invalid index, and a heading has no note; neither gets a
    // menu. `popup` returns at once, so the menu is left to delete itself when it closes.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        Note* note = m_listModel->noteAt(m_list->indexAt(at).row());
        if (!note)
            return;
        QMenu* menu = noteMenu(*note, this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_list->viewport()->mapToGlobal(at));
    });
    // The signals above report changes only, so the first state has to be put in by hand.
    rebuilt();
}

// Draws the title, elided at 180, in a small rounded label. `hotSpot` may be null. Its negative x
// sets the label 12 to the right of the pointer, and a y of the height plus 12 sets its lower edge
// 12 above it: a label 26 high gets (-12, 38).
QPixmap NoteListView::dragImage(const QString& title, const QWidget& forLook, QPoint* hotSpot)
{
    const Theme::Appearance look = Theme::appearanceOf(&forLook);
    const QFont font = Theme::systemFont(12.5, QFont::DemiBold);
    const QFontMetrics metrics(font);
    const QString shown = metrics.elidedText(title, Qt::ElideRight, 180);
    const QSize size(metrics.horizontalAdvance(shown) + 20, metrics.height() + 10);
    const qreal ratio = forLook.devicePixelRatioF();
    // The pixmap is sized in device pixels but drawn in logical ones. Text 100 wide and 16 high
    // gives a label of 120 by 26, which at a ratio of 2 is stored as 240 by 52 and stays sharp.
    QPixmap image(size * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset centres the 1 wide outline on whole pixels and keeps it from being cut
    // at the edge.
    const QRectF box = QRectF(QPointF(), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::hairline().resolve(look), 1));
    painter.setBrush(Theme::surface().resolve(look));
    painter.drawPath(Theme::continuousRoundedRect(box, 6));
    painter.setFont(font);
    painter.setPen(Theme::text().resolve(look));
    painter.drawText(QRectF(QPointF(), QSizeF(size)), Qt::AlignCenter, shown);
    painter.end();
    // Up and to the right of the pointer, clear of the row under it.
    if (hotSpot)
        *hotSpot = QPoint(-12, size.height() + 12);
    return image;
}

bool NoteListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::FocusIn)
        readAheadForSearch();
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys on the number pad carry the keypad modifier, so it is let through; with any
        // other modifier the key stays with the field.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Down)
                return enterResults();
            // Escape is taken only while there is text to clear. In an empty field it passes on,
            // free for whatever else handles it.
            if (key->key() == Qt::Key_Escape && !m_search->text().isEmpty()) {
                m_ui.setSearch(QString());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Moves the keyboard from the search field into the list. False means there is no note to go to,
// and the key then goes on to the field.
bool NoteListView::enterResults()
{
    if (m_body->currentWidget() != m_list)
        return false;
    // The selected note's row when the list shows it, else the first note.
    QModelIndex row = m_list->currentIndex();
    if (!row.isValid() || !m_listModel->noteAt(row.row())) {
        row = QModelIndex();
        for (int i = 0; i < m_listModel->rowCount(); ++i) {
            if (m_listModel->noteAt(i)) {
                row = m_listModel->index(i);
                break;
            }
        }
    }
    if (!row.isValid())
        return false;
    // As Tab does, so the row shows the keyboard's mark.
    m_list->setFocus(Qt::TabFocusReason);
    // If this makes another row current, `chosen` opens its note, since `m_following` is not set
    // here. If the row was already current, only the focus moves.
    m_list->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    return true;
}

// Reads part after part, each on its own turn of the event loop, so keys pressed meanwhile are
// handled in between. The flag lets one turn wait at a time, however often the field gains focus.
void NoteListView::readAheadForSearch()
{
    if (m_readingAhead)
        return;
    m_readingAhead = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, or the call below that asks for the next part would return at
        // once and the reading would stop after one.
        m_readingAhead = false;
        // A part small enough to go unnoticed between two keys.
        constexpr qsizetype part = 2000;
        // The order matters: the list model starts on its part only once the store reports the
        // note texts read. Whichever returns false asks for another turn; when both return true
        // the chain ends.
        if (!m_model.context().readAhead(Note::entity(), Note::Attr::searchText, part)
            || !m_listModel->readAheadForSearch(part))
            readAheadForSearch();
    });
}

void NoteListView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface().resolve(Theme::appearanceOf(this)));
}

QString NoteListView::headerTitle() const
{
    return m_title->text();
}

// Null while the list is shown. The placeholder stays owned by this view.
const EmptyState* NoteListView::placeholder() const
{
    return m_body->currentWidget() == m_empty ? m_empty : nullptr;
}

// Brings the whole column in line with the filter, the search and the list model. It can be called
// at any time, since it reads the present state and not what changed.
void NoteListView::rebuilt()
{
    m_title->setText(filterTitle(m_ui.filter()));
    if (m_search->text() != m_ui.search())
        m_search->setText(m_ui.search());
    m_clear->setVisible(!m_ui.search().isEmpty());
    if (m_listModel->visibleNotes().isEmpty()) {
        const bool searching = !m_ui.search().isEmpty();
        m_empty->set(searching ? QStringLiteral("magnifyingglass") : QStringLiteral("note.text"),
            searching ? QStringLiteral("No Results") : QStringLiteral("No Notes"));
        m_body->setCurrentWidget(m_empty);
    } else {
        m_body->setCurrentWidget(m_list);
    }
    // Comes last because a model reset drops the view's current row, so the highlight has to be
    // found and set again among the new rows.
    followSelection();
}

void NoteListView::followSelection()
{
    // Setting or clearing the current row emits `currentChanged` at once, which calls `chosen`.
    // The flag makes that call return, so following a selection does not ask to show the same note
    // again.
    m_following = true;
    const std::optional<int> row = m_model.selectedNote() ? m_listModel->rowOf(*m_model.selectedNote()) : std::nullopt;
    // A selected note the list does not show stays open; no row is highlighted then.
    if (row) {
        const QModelIndex index = m_listModel->index(*row);
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        // The cast holds because the constructor makes `m_list` as a `NoteRows`; a list of another
        // class there would break it.
        static_cast<NoteRows*>(m_list)->reveal(index);
    } else {
        m_list->selectionModel()->clear();
    }
    m_following = false;
}

// Runs on each change of the current row, whether by mouse, arrow keys or type-ahead.
void NoteListView::chosen(const QModelIndex& current)
{
    if (m_following)
        return;
    // Moving to nothing keeps the selected note; a heading opens nothing.
    if (Note* note = m_listModel->noteAt(current.row()); note && current.isValid())
        m_model.noteOps().showNote(note->uuid());
}

// Changes a copy of the folded titles and hands the whole set back to the folder store; no row is
// touched here. The row's shown text serves as the key, so it has to stay the bare group title.
void NoteListView::toggleGroup(const QModelIndex& heading)
{
    const QString title = heading.data(Qt::DisplayRole).toString();
    QSet<QString> folded = m_folders.foldedGroups();
    if (heading.data(NoteListModel::FoldedRole).toBool())
        folded.remove(title);
    else
        folded.insert(title);
    m_folders.setFoldedGroups(folded);
}

void NoteListView::moveToNewFolder(Note& note)
{
    // The id is taken before anything changes, so the move does not lean on the note reference
    // once the folder is made. The undo group joins making the folder and moving the note into one
    // step.
    const QUuid id = note.uuid();
    m_model.withUndoGroup(QStringLiteral("Move to New Folder"), [&] {
        const QString path = m_folderOps.newFolder(std::nullopt);
        m_folderOps.moveNotes({id}, path);
    });
}

// Builds a menu for one note as it is now. The caller shows it and sees to its deletion, or leaves
// that to `parent`.
QMenu* NoteListView::noteMenu(Note& note, QWidget* parent)
{
    auto* menu = new AppMenu(parent);
    const QUuid id = note.uuid();
    AppModel& model = m_model;
    // The note may be gone by the time an entry is chosen, so an action keeps the id and looks the
    // note up again, doing nothing if it is not found. `body` is copied because it outlives this
    // call; `model` refers to the `AppModel` itself, not to a local, so it stays valid too.
    auto withNote = [&model, id](auto body) {
        return [&model, id, body] {
            if (Note* found = model.note(id))
                body(*found);
        };
    };
    menu->addAction(symbolIcon(QStringLiteral("pin")), QStringLiteral("Pin to Desktop"), this,
        withNote([&model](Note& n) { model.stickyOps().pinNoteToDesktop(n); }));
    menu->addAction(symbolIcon(QStringLiteral("link")), QStringLiteral("Copy Link"), this,
        withNote([&model](Note& n) { model.urlRouter().copyNoteLink(n); }));
    QMenu* moveTo = menu->addMenu(QStringLiteral("Move to"));
    const QStringList paths = QStringList{QStringLiteral("Inbox")} + m_folders.allPaths(m_model.notes());
    for (const QString& path : paths) {
        QAction* entry = moveTo->addAction(folderDisplayName(path), this, [this, id, path] { m_folderOps.moveNotes({id}, path); });
        // The folder the note is in cannot be chosen. This is settled when the menu is built, so a
        // menu kept and shown again after a move would disable the wrong entry.
        entry->setEnabled(note.space() != path);
    }
    moveTo->addSeparator();
    moveTo->addAction(QStringLiteral("New Folder…"), this, withNote([this](Note& n) { moveToNewFolder(n); }));
    menu->addSeparator();
    markDestructive(menu->addAction(QStringLiteral("Delete"), this, withNote([&model](Note& n) { model.noteOps().deleteNote(n); })),
        QStringLiteral("trash"));
    return menu;
}
