/*
 * Lays out, paints and hit-tests a database's rows as cards in one column per status, and lets a
 * card be dragged to another column. relayout() sorts the rows into per-column lists of row
 * indices and card tops; painting, hit tests, accessibility and drops compute their rectangles
 * from those lists on demand. The indices point into rows(), so relayout() has to run again
 * whenever the rows change, before anything reads the lists. A drop does not move a card between
 * the lists itself: it sets the row's status through the model's database operations.
 */
#include "Databases/BoardView.h"

#include "Databases/RowCells.h"
#include "Model/AppModel.h"
#include "Model/DatabaseOps.h"
#include "UI/DragPayloads.h"
#include "UI/Icons.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int boardColumnGap = 8;
constexpr int boardColumnPadding = 8;
constexpr int boardColumnMinWidth = 128;
constexpr int boardColumnMinHeight = 120;
constexpr int boardStackGap = 6;
constexpr int boardHeaderBelow = 2;
constexpr int boardHeaderSideSpace = 4;
constexpr int boardAddSize = 18;
constexpr int boardCardPaddingX = 10;
constexpr int boardCardPaddingY = 8;
constexpr int boardCardLineGap = 6;
// Also the height of a card's first and last text lines, so cardHeight() counts it twice.
constexpr int boardControlSize = 20;

} // namespace

// minimumColumnWidth() measures with m_smallFont, so that font must stay declared before
// m_minimumColumnWidth in the class. The header height must be set before relayout(), which starts
// the cards below it. relayout() is called here because a base constructor cannot reach this
// class's override.
BoardView::BoardView(const RowScope& scope, QWidget* parent)
    : RowsSurface(scope, parent)
    , m_nameFont(Theme::systemFont(12.5, QFont::Medium))
    , m_smallFont(Theme::systemFont(11))
    , m_minimumColumnWidth(minimumColumnWidth())
{
    m_headerHeight = std::max(int(std::ceil(RowCells::statusPillSize(0).height())), boardAddSize);
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    relayout();
}

QString BoardView::dueLabel(const DBRow& row) const
{
    return row.due ? RowCells::dueText(*row.due, scope().model->calendar()) : RowCells::noValue();
}

// Padding, the name line, a gap and the owner line give 16 + 20 + 6 + 20 = 62. A row with subitems
// adds another gap and its progress bar. controlRectIn() and paintCard() place their parts by the
// same sums, so the three must change together.
int BoardView::cardHeight(const DBRow& row) const
{
    int height = boardCardPaddingY * 2 + boardControlSize + boardCardLineGap + boardControlSize;
    if (row.subTotal >= 1)
        height += boardCardLineGap + int(std::ceil(RowCells::subBarSize(row.subDone, row.subTotal, true).height()));
    return height;
}

// Rebuilds the columns from nothing, walking the rows once in stored order, so each column's
// indices and tops both ascend; the binary searches elsewhere rely on that. With a header 18 high,
// cards start after 8 + 18 + 2 = 28: a first plain card gets top 34 and brings the height to 96, a
// second gets top 102 and brings it to 164, and the bottom padding makes 172.
void BoardView::relayout()
{
    for (Column& column : m_columns)
        column = Column{};
    const QList<DBRow>& rows = this->rows();
    const int cardsTop = boardColumnPadding + m_headerHeight + boardHeaderBelow;
    for (Column& column : m_columns)
        column.height = cardsTop;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int status = rows[i].status;
        // A status outside 0...2 has no column.
        if (status < 0 || status >= columnCount)
            continue;
        Column& column = m_columns[size_t(status)];
        column.rows.push_back(int(i));
        column.tops.push_back(column.height + boardStackGap);
        column.height += boardStackGap + cardHeight(rows[i]);
    }
    // An empty column would be just header and padding; the minimum keeps it tall enough to see
    // and to drop on.
    for (Column& column : m_columns)
        column.height = std::max(boardColumnMinHeight, column.height + boardColumnPadding);
    // sizeHint() reads the column heights, so this has to come after they are final. The widget
    // becomes as tall as its tallest column.
    setFixedHeight(sizeHint().height());
    updateGeometry();
}

QSize BoardView::sizeHint() const
{
    int height = 0;
    for (const Column& column : m_columns)
        height = std::max(height, column.height);
    return QSize(minimumSizeHint().width(), height);
}

QSize BoardView::minimumSizeHint() const
{
    return QSize(columnCount * m_minimumColumnWidth + (columnCount - 1) * boardColumnGap, boardColumnMinHeight);
}

// The 6s are the gaps on either side of the count, and paintColumn() uses the same 6 after the
// pill. With a pill 80 wide and a count 20 wide the header needs 24 + 80 + 6 + 20 + 6 + 18 = 154,
// which beats the fixed minimum of 128.
int BoardView::minimumColumnWidth() const
{
    // The header's status pill, a count of up to three digits and the add button side by side.
    qreal widestPill = 0;
    for (int status = 0; status < columnCount; ++status)
        widestPill = std::max(widestPill, RowCells::statusPillSize(status).width());
    const int count = QFontMetrics(m_smallFont).horizontalAdvance(QStringLiteral("999"));
    const int header = 2 * (boardColumnPadding + boardHeaderSideSpace) + int(std::ceil(widestPill)) + 6 + count + 6
        + boardAddSize;
    return std::max(boardColumnMinWidth, header);
}

// The division rounds down, so up to two pixels stay unused at the right: a width of 500 gives
// (500 - 16) / 3 = 161 per column, with lefts at 0, 169 and 338. Below the minimum width the
// columns stop shrinking and run past the widget's edge.
int BoardView::columnWidth() const
{
    return std::max(m_minimumColumnWidth, (width() - (columnCount - 1) * boardColumnGap) / columnCount);
}

int BoardView::columnLeft(int status) const
{
    return status * (columnWidth() + boardColumnGap);
}

QRect BoardView::columnRect(int status) const
{
    return QRect(columnLeft(status), 0, columnWidth(), m_columns[size_t(status)].height);
}

// Each column ends at its own height, so a point under a short column gives -1 even when a taller
// neighbour reaches that far down. Drops there are refused as well.
int BoardView::columnAt(const QPoint& point) const
{
    for (int status = 0; status < columnCount; ++status) {
        if (columnRect(status).contains(point))
            return status;
    }
    return -1;
}

// Columns start at y 0, so a top relative to the column is already a widget coordinate. The slot
// must exist in the column.
QRect BoardView::cardRectAt(int status, int slot) const
{
    const Column& column = m_columns[size_t(status)];
    const DBRow& row = rows().at(column.rows[size_t(slot)]);
    return QRect(columnLeft(status) + boardColumnPadding, column.tops[size_t(slot)],
        columnWidth() - 2 * boardColumnPadding, cardHeight(row));
}

// Empty for an unknown row and for one whose status has no column.
QRect BoardView::cardRect(const QUuid& rowID) const
{
    const int index = indexOf(rowID);
    if (index < 0)
        return {};
    const int status = rows().at(index).status;
    if (status < 0 || status >= columnCount)
        return {};
    // Row indices were added in ascending order, so a binary search finds the card's slot.
    const std::vector<int>& shown = m_columns[size_t(status)].rows;
    const auto slot = std::lower_bound(shown.begin(), shown.end(), index);
    return cardRectAt(status, int(slot - shown.begin()));
}

// The first line hangs from the card's top and the last line from its bottom, which leaves the
// space between them for the progress bar. QRect's right() and bottom() are the last pixel inside,
// hence the + 1: in a plain card at top 34 the inner area spans 42 to 87, and the last line starts
// at 87 + 1 - 20 = 68. The due label's rectangle is as wide as its text, so it is a click target
// no larger than what is painted.
QRect BoardView::controlRectIn(const QRect& card, const DBRow& row, Control control) const
{
    const QRect inner = card.adjusted(boardCardPaddingX, boardCardPaddingY, -boardCardPaddingX, -boardCardPaddingY);
    const QRect firstLine(inner.left(), inner.top(), inner.width(), boardControlSize);
    const QRect lastLine(inner.left(), inner.bottom() + 1 - boardControlSize, inner.width(), boardControlSize);
    switch (control) {
    case Control::name:
        return firstLine.adjusted(0, 0, -(boardControlSize + 4), 0);
    case Control::more:
        return QRect(firstLine.right() + 1 - boardControlSize, firstLine.top(), boardControlSize, boardControlSize);
    case Control::owner:
        return QRect(lastLine.topLeft(), QSize(boardControlSize, boardControlSize));
    case Control::due: {
        const int width = int(std::ceil(QFontMetricsF(m_smallFont).horizontalAdvance(dueLabel(row))));
        return QRect(lastLine.right() + 1 - width, lastLine.top(), width, lastLine.height());
    }
    case Control::card:
        return card;
    default:
        return {};
    }
}

QRect BoardView::controlRect(const QUuid& rowID, Control control) const
{
    const QRect card = cardRect(rowID);
    if (card.isEmpty())
        return {};
    // The "+" belongs to a column, not to a row, so no row can name its rectangle.
    if (control == Control::add)
        return {};
    return controlRectIn(card, rows().at(indexOf(rowID)), control);
}

QRect BoardView::addRect(int status) const
{
    const QRect column = columnRect(status);
    return QRect(column.right() + 1 - boardColumnPadding - boardHeaderSideSpace - boardAddSize,
        boardColumnPadding + (m_headerHeight - boardAddSize) / 2, boardAddSize, boardAddSize);
}

namespace {

// A card reads as itself, then its controls.
constexpr std::array<RowsSurface::Control, 5> boardCardElements{RowsSurface::Control::card, RowsSurface::Control::name,
    RowsSurface::Control::more, RowsSurface::Control::owner, RowsSurface::Control::due};

} // namespace

int BoardView::accessibleCount() const
{
    int cards = 0;
    for (const Column& column : m_columns)
        cards += int(column.rows.size());
    return columnCount + cards * int(boardCardElements.size());
}

// An index past the "+" buttons is reduced by each column's share until it falls inside one. With
// two cards in the first column, index 14 becomes element 11, the first column takes 10, and the
// remaining 1 is the name of the second column's first card. An index past the last element gives
// an empty hit.
RowsSurface::Hit BoardView::accessibleHit(int index) const
{
    // Each column's "+", then the cards column by column.
    if (index < columnCount)
        return Hit{Control::add, -1, index, addRect(index)};
    int element = index - columnCount;
    const int perCard = int(boardCardElements.size());
    for (int status = 0; status < columnCount; ++status) {
        const Column& column = m_columns[size_t(status)];
        const int here = int(column.rows.size()) * perCard;
        if (element >= here) {
            element -= here;
            continue;
        }
        const int slot = element / perCard;
        const Control control = boardCardElements[size_t(element % perCard)];
        const int row = column.rows[size_t(slot)];
        return Hit{control, row, status, controlRectIn(cardRectAt(status, slot), rows().at(row), control)};
    }
    return {};
}

RowsSurface::Hit BoardView::hitAt(const QPoint& point) const
{
    const int status = columnAt(point);
    if (status < 0)
        return {};
    const QRect column = columnRect(status);
    const QRect add = addRect(status);
    if (add.contains(point))
        return Hit{Control::add, -1, status, add};
    const Column& cards = m_columns[size_t(status)];
    // The first card whose bottom lies below the point.
    const auto slot = std::upper_bound(cards.tops.begin(), cards.tops.end(), point.y()) - cards.tops.begin() - 1;
    // The search gives the last card that starts at or above the point, or -1 above the first card
    // and in an empty column. With tops 34 and 102, y 98 picks the first card, whose last pixel
    // row is 95, so the containment test below reports the gap as bare column.
    if (slot < 0)
        return Hit{Control::none, -1, status, column};
    const QRect card = cardRectAt(status, int(slot));
    if (!card.contains(point))
        return Hit{Control::none, -1, status, column};
    const int index = cards.rows[size_t(slot)];
    // Controls are tried before the card itself, since they lie inside it; where a long due label
    // reaches the avatar, the owner wins.
    for (const Control control : {Control::name, Control::more, Control::owner, Control::due}) {
        const QRect rect = controlRectIn(card, rows().at(index), control);
        if (rect.contains(point))
            return Hit{control, index, status, rect};
    }
    return Hit{Control::card, index, status, card};
}

void BoardView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int status = 0; status < columnCount; ++status) {
        if (columnRect(status).intersects(event->rect()))
            paintColumn(painter, status, event->rect());
    }
}

void BoardView::paintColumn(QPainter& painter, int status, const QRect& exposed) const
{
    const Theme::Appearance look = appearance();
    const QRect column = columnRect(status);
    painter.fillPath(Theme::continuousRoundedRect(QRectF(column), 12), Theme::controlFill().resolve(look));

    const QColor secondary = Theme::textSecondary().resolve(look);
    const QRectF pill(QPointF(column.left() + boardColumnPadding + boardHeaderSideSpace,
                          boardColumnPadding + (m_headerHeight - RowCells::statusPillSize(status).height()) / 2),
        RowCells::statusPillSize(status));
    RowCells::paintStatusPill(painter, pill.topLeft(), status, look);
    const Column& cards = m_columns[size_t(status)];
    RowCells::paintText(painter,
        QRectF(pill.right() + 6, boardColumnPadding, column.width() / 2.0, m_headerHeight),
        QString::number(cards.rows.size()), m_smallFont, secondary);
    Icons::paint(painter, addRect(status), u"plus", 11, secondary);

    // Only the cards that meet the exposed area.
    const auto first = std::upper_bound(cards.tops.begin(), cards.tops.end(), exposed.top()) - cards.tops.begin() - 1;
    // The search can give -1, so it is clamped to the first card. Starting one card early catches
    // a card that begins above the exposed area but reaches into it; tops ascend, so the first one
    // below the area ends the loop.
    for (qsizetype slot = std::max<qsizetype>(0, first); slot < qsizetype(cards.rows.size()); ++slot) {
        if (cards.tops[size_t(slot)] > exposed.bottom())
            break;
        paintCard(painter, cardRectAt(status, int(slot)), rows().at(cards.rows[size_t(slot)]), look);
    }
}

void BoardView::paintCard(QPainter& painter, const QRect& card, const DBRow& row, Theme::Appearance look) const
{
    const QRectF box(card);
    const QPainterPath shape = Theme::continuousRoundedRect(box, 9);
    painter.fillPath(shape.translated(0, 1), QColor(0, 0, 0, 15));
    painter.fillPath(shape, Theme::surface().resolve(look));
    painter.save();
    painter.setPen(QPen(Theme::hairline().resolve(look), 0.5));
    painter.setBrush(Qt::NoBrush);
    // Insetting by half the pen's width keeps the whole hairline inside the card.
    painter.drawPath(Theme::continuousRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), 9));
    painter.restore();

    const QColor secondary = Theme::textSecondary().resolve(look);
    const QColor tertiary = Theme::textTertiary().resolve(look);
    // The name is left out while the row is being edited, so it does not show along with the edit.
    if (!isEditing(row.id)) {
        const bool named = !row.name.isEmpty();
        RowCells::paintText(painter, controlRectIn(card, row, Control::name), named ? row.name : QStringLiteral("Untitled"),
            m_nameFont, named ? Theme::text().resolve(look) : tertiary);
    }
    Icons::paint(painter, controlRectIn(card, row, Control::more), u"ellipsis", 11, tertiary);
    if (row.subTotal >= 1) {
        const QSizeF size = RowCells::subBarSize(row.subDone, row.subTotal, true);
        const QRectF bar(card.left() + boardCardPaddingX, card.top() + boardCardPaddingY + boardControlSize + boardCardLineGap,
            size.width(), size.height());
        RowCells::paintSubBar(painter, bar, row.subDone, row.subTotal, true, look);
    }
    RowCells::paintAvatar(painter, controlRectIn(card, row, Control::owner), row.owner, look);
    RowCells::paintText(painter, controlRectIn(card, row, Control::due), dueLabel(row), m_smallFont, secondary,
        Qt::AlignRight | Qt::AlignVCenter);
}

QPixmap BoardView::cardPixmap(int index) const
{
    const DBRow& row = rows().at(index);
    const QRect card = cardRect(row.id);
    const qreal ratio = devicePixelRatioF();
    // The pixmap is sized in device pixels but painted in logical ones, so it stays sharp on
    // high-density screens: a card 62 high takes 124 pixels at a ratio of 2. It starts transparent
    // so that the rounded corners show no background.
    QPixmap pixmap(card.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // paintCard() works in board coordinates; this shifts the card's corner to the pixmap's
    // origin.
    painter.translate(-card.topLeft());
    paintCard(painter, card, row, appearance());
    return pixmap;
}

void BoardView::mousePressEvent(QMouseEvent* event)
{
    RowsSurface::mousePressEvent(event);
    m_pressAt = event->position().toPoint();
}

void BoardView::mouseMoveEvent(QMouseEvent* event)
{
    RowsSurface::mouseMoveEvent(event);
    // A press on a "+" or on bare column has row -1 and never becomes a drag.
    if (!(event->buttons() & Qt::LeftButton) || m_pressed.row < 0)
        return;
    if ((event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // A press that moved is a drag of the card, not a click on its control.
    const Hit pressed = std::exchange(m_pressed, Hit{});
    const QUuid id = rows().at(pressed.row).id;
    auto* drag = new QDrag(this);
    drag->setMimeData(DragPayloads::mimeData(CardRef::kind, id));
    drag->setPixmap(cardPixmap(pressed.row));
    // The offset of the press within the card keeps the picture under the cursor where it was
    // grabbed.
    drag->setHotSpot(m_pressAt - cardRect(id).topLeft());
    // The drop may have rebuilt this board; only the id is used afterwards.
    const Qt::DropAction result = drag->exec(Qt::MoveAction);
    Q_EMIT cardDragEnded(id, result);
}

bool BoardView::takesDrop(const QMimeData* data, bool fromThisApp) const
{
    if (!fromThisApp)
        return false;
    const std::optional<QUuid> id = DragPayloads::read(data, CardRef::kind);
    // Cards of another database's board are not taken.
    return id && indexOf(*id) >= 0;
}

bool BoardView::dropCard(const QMimeData* data, bool fromThisApp, int status)
{
    if (status < 0 || status >= columnCount || !takesDrop(data, fromThisApp))
        return false;
    // takesDrop() has just read the same data successfully, so the optional holds a value.
    const QUuid id = *DragPayloads::read(data, CardRef::kind);
    // A row removed meanwhile is taken and changes nothing; its own column records nothing.
    if (Database* db = scope().database())
        scope().model->databaseOps().setRowStatus(*db, id, QStringLiteral("Change Status"), status);
    return true;
}

void BoardView::dragEnterEvent(QDragEnterEvent* event)
{
    // Data that never came from a QDrag of this process has no source.
    if (takesDrop(event->mimeData(), event->source() != nullptr))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Checked at every move, because entering the board accepts a card without looking at the column.
// Over a gap the drag is refused, but later moves can accept it again.
void BoardView::dragMoveEvent(QDragMoveEvent* event)
{
    if (columnAt(event->position().toPoint()) >= 0 && takesDrop(event->mimeData(), event->source() != nullptr))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Outside the columns columnAt() gives -1, which dropCard() refuses. The action accepted or
// ignored here decides what the drag's source gets back from exec().
void BoardView::dropEvent(QDropEvent* event)
{
    if (dropCard(event->mimeData(), event->source() != nullptr, columnAt(event->position().toPoint())))
        event->acceptProposedAction();
    else
        event->ignore();
}
