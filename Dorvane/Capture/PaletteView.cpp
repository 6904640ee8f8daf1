/*
 * Draws the palette card and turns typing, keys, clicks and pointer movement into changes of the
 * shared palette state. Typed text goes from the field into the state, whose signal makes the view
 * fetch new rows, hand the list a pointer to them and report the new height. Arrow keys and
 * hovering change the index, and the list answers by moving the highlight and scrolling. The list
 * keeps widgets just for the rows in view, placed from tops worked out beforehand, and paints the
 * headings itself. When nothing matches, a wrapped label offers to capture the query.
 */
#include "PaletteView.h"

#include "Graphemes.h"
#include "UI/Components.h"
#include "UI/Icons.h"
#include "UI/KeyCaps.h"
#include "UI/LinePaste.h"
#include "UI/Theme.h"

#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The alpha is 28 % of 255, 71.4, cut to 71.
const Shadow kShadow{QColor(0, 0, 0, int(0.28 * 255)), 30, QPointF(0, 16)};
constexpr qreal kRadius = 18;
// placeRows() stores a row's position under this name and eventFilter() reads it back when the
// pointer enters.
const char* const kRowProperty = "dorvanePaletteRow";
// The most of a query the empty list's line ever shows: its room holds some twenty lines of a few
// hundred characters at most.
constexpr qsizetype kMostShownQuery = 4000;

QString captureLine(QStringView query, bool cut)
{
    // Both values go into one arg() call, which fills the places in a single pass, so a query that
    // itself contains “%2” stays as typed.
    return QStringLiteral("Press ↵ to capture “%1%2”").arg(query, cut ? QStringLiteral("…") : QString());
}

// The height of the empty list's line, wrapped as its label wraps it.
int lineHeight(const QFontMetrics& metrics, const QString& line)
{
    // The 32 is the label's side margins, 16 and 16. The great height keeps the measured text from
    // being limited downwards.
    return metrics
        .boundingRect(QRect(0, 0, PaletteView::columnWidth - 32, 100000), Qt::AlignCenter | Qt::TextWordWrap, line)
        .height();
}

const QFont& headerFont()
{
    // Made at the first call and then kept, since layout and painting ask for it repeatedly and
    // both must measure with the same font.
    static const QFont font = Theme::systemFont(11, QFont::DemiBold);
    return font;
}

class SearchIcon : public QWidget {
public:
    explicit SearchIcon(QWidget* parent) : QWidget(parent) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is resolved at each paint, so a change of appearance needs nothing more than
        // a repaint.
        Icons::paint(painter, QRectF(rect()), u"magnifyingglass", 15,
                     Theme::textSecondary().resolve(Theme::appearanceOf(this)));
    }
};

// A plain-text label in the secondary token colour, following the appearance.
class SecondaryLabel : public QLabel {
public:
    explicit SecondaryLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, Theme::textSecondary().resolve(Theme::appearanceOf(this)));
        // Setting a palette asks for another paint. The comparison lets that end after one round
        // instead of repainting without end.
        if (colours != palette())
            setPalette(colours);
        QLabel::paintEvent(event);
    }
};

} // namespace

// ---- PaletteField ----

PaletteField::PaletteField(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setFont(Theme::systemFont(16));
    setPlaceholderText(QStringLiteral("Type a command or search notes…"));
    applyColors();
}

void PaletteField::applyColors()
{
    // No background of its own: the glass shows through.
    QPalette colours = palette();
    const Theme::Appearance look = Theme::appearanceOf(this);
    const QColor placeholder = Theme::placeholderText().resolve(look);
    const QColor text = Theme::text().resolve(look);
    // setPalette() below raises a palette change, which changeEvent() sends back here. This second
    // pass finds the colours in place and returns, which ends the loop.
    if (colours.color(QPalette::PlaceholderText) == placeholder && colours.color(QPalette::Text) == text
        && colours.color(QPalette::Base).alpha() == 0)
        return;
    colours.setColor(QPalette::PlaceholderText, placeholder);
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
}

void PaletteField::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyColors();
}

void PaletteField::keyPressEvent(QKeyEvent* event)
{
    // The keyboard focus stays in this field throughout, so the keys that steer the list are
    // caught here and sent on as signals, and the line edit never sees them.
    switch (event->key()) {
    case Qt::Key_Down:
        event->accept();
        Q_EMIT moveSelection(1);
        return;
    case Qt::Key_Up:
        event->accept();
        Q_EMIT moveSelection(-1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        Q_EMIT submit();
        return;
    default:
        // The paste helper sees the key first; what it turns down gets the line edit's usual
        // handling.
        if (!pasteWithinMaxLength(*this, *event))
            QLineEdit::keyPressEvent(event);
    }
}

// ---- PaletteList ----

PaletteList::PaletteList(CommandPaletteState& state, std::function<void(int)> click, std::function<QPoint()> cursor,
                         QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_state(state)
    , m_click(std::move(click))
    , m_cursor(std::move(cursor))
{
    setFrameShape(QFrame::NoFrame);
    // Clicking or scrolling the list must not take the keyboard from the search field.
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    // One step of the scroll bar moves by one row.
    verticalScrollBar()->setSingleStep(rowHeight);
    connect(&m_state, &CommandPaletteState::indexChanged, this, [this] {
        // The loop is over before the scrolling starts, because scrolling replaces m_rows through
        // placeRows(). Rows created on the way take their highlight from the state.
        for (const auto& [index, row] : std::as_const(m_rows))
            row->setSelected(index == m_state.index());
        scrollToRow(m_state.index());
    });
}

int PaletteList::headerHeight(bool first) const
{
    // Space above, the text, then 4 below it. With text 14 high that is 20 for the first heading
    // and 28 for a later one. paintEvent() counts back by the same 4.
    return (first ? 2 : 10) + QFontMetrics(headerFont()).height() + 4;
}

QString PaletteList::headerBefore(int index) const
{
    // m_headed has one entry for each item after relayout(), so the check against the item count
    // covers both.
    if (!m_items || index < 0 || index >= m_items->size() || !m_headed.at(size_t(index)))
        return QString();
    return m_items->at(index).isNote ? QStringLiteral("Notes") : QStringLiteral("Commands");
}

void PaletteList::setItems(const QList<PaletteItem>* items)
{
    // Only the pointer is kept. The owner must keep the list alive and call this again after each
    // change to it, because the tops and heading marks are sized from its contents.
    m_items = items;
    relayout();
}

void PaletteList::relayout()
{
    const qsizetype count = m_items ? m_items->size() : 0;
    m_tops.assign(size_t(count), 0);
    m_headed.assign(size_t(count), 0);
    int y = padding;
    for (qsizetype i = 0; i < count; ++i) {
        // A heading stands before the first row and wherever commands and notes meet. For two
        // commands and a note, rows 0 and 1 lie one row height apart, while row 2 lies a row
        // height plus a later heading's height below row 1.
        const bool headed = i == 0 || m_items->at(i - 1).isNote != m_items->at(i).isNote;
        if (headed)
            y += headerHeight(i == 0);
        m_headed[size_t(i)] = headed;
        m_tops[size_t(i)] = y;
        y += rowHeight;
    }
    // An empty list has no height at all, not even its padding.
    m_contentHeight = count > 0 ? y + padding : 0;
    // A new list starts at its top.
    verticalScrollBar()->setValue(0);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, m_contentHeight - viewport()->height()));
    // A row widget stays only while its position shows the same item; typing mostly keeps the top rows.
    QList<QPair<int, MenuRow*>> kept;
    QList<MenuRow*> gone;
    for (const auto& [index, row] : std::as_const(m_rows)) {
        // These three are what a row takes from its item. Its click carries just the position, so
        // a kept widget runs whichever item now stands there. A row without a key compares as an
        // empty one.
        const bool same = index < count && row->title() == m_items->at(index).title
                          && row->symbol() == m_items->at(index).symbol
                          && row->key().value_or(QString()) == m_items->at(index).key;
        if (same)
            kept.append({index, row});
        else
            gone.append(row);
    }
    m_rows = std::move(kept);
    qDeleteAll(gone);
    placeRows();
    viewport()->update();
}

void PaletteList::placeRows()
{
    const qsizetype count = m_items ? m_items->size() : 0;
    const int scroll = verticalScrollBar()->value();
    const int bottom = scroll + viewport()->height();
    // The first row whose bottom lies below the top of the view.
    const auto first = std::upper_bound(m_tops.begin(), m_tops.end(), scroll - rowHeight);
    // A row counts once its top is greater than the scroll position less one row height. If rows
    // were 30 high and the scroll 100, a row at 70 ends exactly at the edge and is left out, and
    // one at 71 is kept.
    int from = int(first - m_tops.begin());
    int to = from;
    while (to < count && m_tops[size_t(to)] < bottom)
        ++to;

    // Rows moving under a resting pointer get Enter events while they are placed; those must not
    // move the highlight (and scroll again) while the list of rows is half made.
    const QScopedValueRollback placing(m_placing, true);
    // Widgets outside the range are deleted and not hidden, so their number depends on the view's
    // height and not on the number of notes.
    QList<QPair<int, MenuRow*>> kept;
    QList<MenuRow*> gone;
    for (const auto& [index, row] : std::as_const(m_rows)) {
        if (index >= from && index < to)
            kept.append({index, row});
        else
            gone.append(row);
    }
    // The list never holds a deleted row.
    m_rows = kept;
    qDeleteAll(gone);
    QList<QPair<int, MenuRow*>> rows;
    const int width = viewport()->width() - 2 * padding;
    for (int i = from; i < to; ++i) {
        MenuRow* row = nullptr;
        for (const auto& [index, existing] : std::as_const(kept)) {
            if (index == i)
                row = existing;
        }
        if (!row) {
            const PaletteItem& item = m_items->at(i);
            // The row gets its own copy of the callback and of its position, so it needs nothing
            // from this list object when clicked.
            const auto click = m_click;
            row = new MenuRow(item.symbol, item.title, std::nullopt,
                              item.key.isEmpty() ? std::nullopt : std::optional<QString>(item.key), i == m_state.index(),
                              rowHeight, [click, i] {
                                  if (click)
                                      click(i);
                              },
                              viewport());
            row->setProperty(kRowProperty, i);
            row->installEventFilter(this);
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            row->show();
        }
        // Needed for reused rows as well, which may still carry the highlight of an earlier index.
        row->setSelected(i == m_state.index());
        // Tops count from the start of the content, widgets from the viewport's edge: a row at 340
        // with the list scrolled by 300 sits at 40.
        row->setGeometry(padding, m_tops[size_t(i)] - scroll, width, rowHeight);
        rows.append({i, row});
    }
    m_rows = std::move(rows);
}

QList<MenuRow*> PaletteList::shownRows() const
{
    QList<MenuRow*> rows;
    for (const auto& [index, row] : m_rows)
        rows << row;
    return rows;
}

void PaletteList::scrollToRow(int index)
{
    // The index may lie outside the list, as it does whenever the list is empty; there is nothing
    // to scroll to then.
    if (index < 0 || size_t(index) >= m_tops.size())
        return;
    const int top = m_tops[size_t(index)];
    const int bottom = top + rowHeight;
    const int scroll = verticalScrollBar()->value();
    // The list's own height: a hidden list sizes its viewport only when it is shown.
    const int height = this->height() - 2 * frameWidth();
    // The range is set first because the bar clamps any value to it, and a range left from an
    // earlier height could stop the scroll short.
    verticalScrollBar()->setRange(0, std::max(0, m_contentHeight - height));
    // Scrolls by the least that brings the whole row into view, and not at all if it is there
    // already. In a list 300 high at scroll 0, a row from 290 to 320 gives a scroll of 20.
    if (top < scroll)
        verticalScrollBar()->setValue(top);
    else if (bottom > scroll + height)
        verticalScrollBar()->setValue(bottom - height);
}

bool PaletteList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter && !m_placing) {
        // Rows passing under a resting pointer do not take the highlight; only a moved pointer does.
        const QPoint pointer = m_cursor ? m_cursor() : QCursor::pos();
        if (pointer != m_state.pointer()) {
            // The position is stored before the index changes. That change may scroll other rows
            // under the pointer, and an Enter event that comes of it then finds the pointer
            // unmoved.
            m_state.setPointer(pointer);
            m_state.setIndex(watched->property(kRowProperty).toInt());
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void PaletteList::scrollContentsBy(int, int)
{
    // The rows are placed anew from their tops instead of being shifted, because scrolling also
    // creates and removes them. The headings are painted, not widgets, so the viewport needs its
    // own update.
    placeRows();
    viewport()->update();
}

void PaletteList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, m_contentHeight - viewport()->height()));
    // The rows' width follows the viewport, so they are placed again even if the scroll position
    // has not moved.
    placeRows();
    // A lower list could leave the highlighted row outside the view.
    scrollToRow(m_state.index());
}

void PaletteList::paintEvent(QPaintEvent*)
{
    if (!m_items)
        return;
    QPainter painter(viewport());
    painter.setFont(headerFont());
    painter.setPen(Theme::textSecondary().resolve(Theme::appearanceOf(this)));
    const int scroll = verticalScrollBar()->value();
    const int textHeight = QFontMetrics(headerFont()).height();
    for (const auto& [index, row] : std::as_const(m_rows)) {
        if (!m_headed[size_t(index)])
            continue;
        // Undoes the spacing of headerHeight(): the text ends 4 above its row. With text 14 high,
        // the first row starts 20 below the padding and its heading 2 below it.
        const int top = m_tops[size_t(index)] - 4 - textHeight - scroll;
        painter.drawText(QRect(padding + 10, top, viewport()->width() - 2 * padding - 20, textHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, headerBefore(index));
    }
    // A header whose row is just above the view may still show.
    const auto next = std::upper_bound(m_tops.begin(), m_tops.end(), scroll + viewport()->height());
    // This is the first row that starts beyond the lower edge. It has no widget, so the loop above
    // did not reach it, but its heading lies higher and can already be in view.
    const int after = int(next - m_tops.begin());
    if (after < m_items->size() && m_headed[size_t(after)]) {
        const int top = m_tops[size_t(after)] - 4 - textHeight - scroll;
        painter.drawText(QRect(padding + 10, top, viewport()->width() - 2 * padding - 20, textHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, headerBefore(after));
    }
}

// ---- PaletteView ----

PaletteView::PaletteView(CommandPalette& palette, std::function<void(QSizeF)> fit, QWidget* parent)
    : GlassCardView(QMargins(marginSide, marginTop, marginSide, marginBottom), kRadius, kShadow, parent)
    , m_palette(palette)
    , m_state(palette.state())
    , m_fit(std::move(fit))
{
    setAccessibleName(QStringLiteral("Command palette"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(marginSide, marginTop, marginSide, marginBottom);
    outer->setSpacing(0);
    // The layout must not force a minimum size on the view, whose size comes from the palette
    // through fit().
    outer->setSizeConstraint(QLayout::SetNoConstraint);

    auto* search = new QWidget(this);
    search->setFixedHeight(searchHeight);
    auto* row = new QHBoxLayout(search);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(10);
    row->addWidget(new SearchIcon(search), 0, Qt::AlignVCenter);
    m_field = new PaletteField(search);
    m_field->setAccessibleName(QStringLiteral("Type a command or search notes…"));
    row->addWidget(m_field, 1, Qt::AlignVCenter);
    row->addWidget(new Kbd(QStringLiteral("esc"), search), 0, Qt::AlignVCenter);
    outer->addWidget(search);
    outer->addWidget(new HairlineDivider(this));

    m_list = new PaletteList(
        m_state,
        [this](int index) {
            if (index >= 0 && index < m_items.size()) {
                // A copy keeps the pointer given to run() valid even if m_items is rebuilt during
                // the call.
                const PaletteItem item = m_items.at(index);
                m_palette.run(&item);
            }
        },
        [this] { return m_palette.cursor(); }, this);
    outer->addWidget(m_list);
    m_empty = new SecondaryLabel(this);
    m_empty->setFont(Theme::bodyFont());
    m_empty->setAlignment(Qt::AlignCenter);
    // These margins are counted again in lineHeight(), shownEmptyText() and refresh(), and have to
    // change together with them.
    m_empty->setContentsMargins(16, 16, 16, 16);
    m_empty->setWordWrap(true);
    outer->addWidget(m_empty);
    // Takes up spare height while the window is still taller than its content, so the search row
    // stays at the top.
    outer->addStretch(1);

    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Set while the field is being filled from the state. Without it that text would come back
        // as if typed and reset the highlight.
        if (m_writing)
            return;
        // The query goes first: its signal rebuilds the rows, and the highlight then moves to the
        // top of the new list.
        m_state.setQuery(text);
        m_state.setIndex(0);
    });
    connect(m_field, &PaletteField::moveSelection, this,
            [this](int step) { m_palette.moveSelection(step, int(m_items.size())); });
    connect(m_field, &PaletteField::submit, this, &PaletteView::submit);
    connect(&m_state, &CommandPaletteState::queryChanged, this, [this] {
        // Typed text already equals the query, so the field is left alone and the caret stays
        // where it is. The two differ when the query was set from elsewhere, as show() does when
        // it clears it.
        if (m_field->text() != m_state.query()) {
            m_writing = true;
            m_field->setText(m_state.query());
            m_writing = false;
        }
        refresh();
    });
    connect(&m_state, &CommandPaletteState::focusChanged, this, [this] {
        // After the show that asked for it has finished.
        QTimer::singleShot(0, this, [this] { applyFocus(); });
    });
    resize(CommandPalette::width, CommandPalette::initialHeight);
}

QString PaletteView::emptyText() const
{
    // The sentence with the whole query, whatever its length; the label is given the cut one from
    // shownEmptyText().
    return m_items.isEmpty() ? captureLine(m_state.query(), false) : QString();
}

QString PaletteView::shownEmptyText() const
{
    const QString& query = m_state.query();
    const QFontMetrics metrics(m_empty->font());
    // The list's greatest height less the label's margins of 16 above and below.
    const int room = maxListHeight - 32;
    const QString head = query.size() > kMostShownQuery ? firstGraphemes(query, kMostShownQuery, kMostShownQuery) : query;
    // Equal sizes mean that nothing was cut from the head. The usual short query ends here without
    // a search.
    if (head.size() == query.size() && lineHeight(metrics, captureLine(query, false)) <= room)
        return captureLine(query, false);
    // The longest start of the query that fits with its ellipsis, found by halves, cut between
    // two characters.
    std::vector<qsizetype> ends{0};
    // Lists each position where a cut leaves whole characters on both sides, so an emoji made of
    // several code points is not split. toNextBoundary() gives -1 at the end, which stops the
    // loop.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, head);
    for (qsizetype at = characters.toNextBoundary(); at > 0; at = characters.toNextBoundary())
        ends.push_back(at);
    const auto shows = [&](size_t count) {
        return lineHeight(metrics, captureLine(QStringView(head).left(ends[count]), true)) <= room;
    };
    size_t fits = 0;
    size_t over = ends.size();
    // `fits` is the longest start known to fit, or 0, and `over` is one known not to fit or the
    // end of the list. For “abcd” there are 5 cuts: 2 is tried first, and if it fits, 3 is next;
    // if 3 does not, the result is “ab…”.
    while (over - fits > 1) {
        const size_t middle = fits + (over - fits) / 2;
        if (shows(middle))
            fits = middle;
        else
            over = middle;
    }
    return captureLine(QStringView(head).left(ends[fits]), true);
}

void PaletteView::applyFocus()
{
    // This runs from a timer, and the palette may have been hidden again by then.
    if (window() && isVisible())
        m_field->setFocus(Qt::OtherFocusReason);
}

void PaletteView::submit()
{
    const int index = m_state.index();
    // With no matches, index 0 is already outside the list, so Return passes no item and run()
    // captures the line as a sticky.
    if (index >= 0 && index < m_items.size()) {
        const PaletteItem item = m_items.at(index);
        m_palette.run(&item);
    } else {
        m_palette.run(nullptr);
    }
}

void PaletteView::refresh()
{
    m_items = m_palette.items(m_state.query());
    // Follows the assignment directly, since the list's tops and marks still describe the old rows
    // until this call.
    m_list->setItems(&m_items);
    const bool empty = m_items.isEmpty();
    // The label lays out every character it is given, each time it is asked its size: it is given
    // only what the list's room shows of a long query.
    m_empty->setText(empty ? shownEmptyText() : QString());
    // The height is set from the same measurement that shownEmptyText() cut the text by, so the
    // label and the cut agree on the wrapping.
    if (empty)
        m_empty->setFixedHeight(16 + lineHeight(QFontMetrics(m_empty->font()), m_empty->text()) + 16);
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
    m_list->setFixedHeight(std::min(m_list->contentHeight(), maxListHeight));
    // Comes after the height is fixed, because scrollToRow() works from the list's own height.
    m_list->scrollToRow(m_state.index());
    reportSize();
}

void PaletteView::reportSize()
{
    const int list = m_items.isEmpty() ? m_empty->height() : m_list->height();
    const QMargins around = clearMargins();
    // The 1 is the divider line between the search row and the list.
    const int height = around.top() + searchHeight + 1 + list + around.bottom();
    // While a longer query leaves the height as it was, the window is not touched.
    if (height == m_reportedHeight)
        return;
    m_reportedHeight = height;
    // The side margins not in use come off the width. With both at marginSide it stays 640; with
    // none it shrinks to the card alone, 640 less twice marginSide.
    if (m_fit)
        m_fit(QSizeF(CommandPalette::width - (marginSide + marginSide - around.left() - around.right()), height));
}

