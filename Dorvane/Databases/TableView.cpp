/*
 * Lays out, hit-tests and paints a table of rows with plain arithmetic on one widget. A layout
 * pass measures the rows and stores column edges, widths and due texts; geometry, hit testing and
 * painting then read those stored values, so they agree only while the layout matches the current
 * rows. Row controls get their rectangles from a single function, which serves clicks,
 * accessibility and painting alike. Row positions follow from a constant row height plus a one
 * pixel line, so finding a row takes a division, not a search.
 */
#include "Databases/TableView.h"

#include "Databases/RowCells.h"
#include "Model/AppModel.h"
#include "UI/Icons.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr int tableColumnGap = 16;
constexpr int tableCellPadding = 7;
constexpr int tableHeaderPadding = 6;
constexpr int tableMoreSize = 20;

int advance(const QFont& font, const QString& text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

} // namespace

TableView::TableView(const RowScope& scope, QWidget* parent)
    : RowsSurface(scope, parent)
    , m_font(Theme::systemFont(12.5))
    , m_nameFont(Theme::systemFont(12.5, QFont::Medium))
    , m_headerFont(Theme::systemFont(12.5, QFont::Medium))
{
    // Set before the layout below, which needs the header height to fix the widget's height.
    m_headerHeight = tableHeaderPadding * 2 + QFontMetrics(m_headerFont).height();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    relayout();
}

QStringList TableView::headerTitles() const
{
    QStringList titles{QStringLiteral("Name"), QStringLiteral("Status")};
    if (m_subtasks)
        titles << QStringLiteral("Subtasks");
    titles << QStringLiteral("Owner") << QStringLiteral("Due");
    return titles;
}

QString TableView::dueLabel(const DBRow& row) const
{
    return row.due ? RowCells::dueText(*row.due, scope().model->calendar()) : RowCells::noValue();
}

void TableView::relayout()
{
    const QList<DBRow>& rows = this->rows();
    // Decided before any measuring, since it settles whether the Subtasks column gets a width at
    // all. A width of 0 is what hides a column everywhere else.
    m_subtasks = std::any_of(rows.begin(), rows.end(), [](const DBRow& row) { return row.subTotal > 0; });
    m_dueTexts.clear();
    m_dueTexts.reserve(rows.size());

    std::array<int, columnCount> widths{};
    widths[name] = advance(m_headerFont, QStringLiteral("Name"));
    widths[status] = advance(m_headerFont, QStringLiteral("Status"));
    widths[subtasks] = m_subtasks ? std::max(advance(m_headerFont, QStringLiteral("Subtasks")), advance(m_font, RowCells::noValue())) : 0;
    widths[owner] = std::max(advance(m_headerFont, QStringLiteral("Owner")), int(RowCells::avatarSize));
    widths[due] = advance(m_headerFont, QStringLiteral("Due"));
    widths[more] = tableMoreSize;
    // Pills are measured once per status present rather than once per row; the clamp keeps an
    // out-of-range status inside the array.
    std::array<bool, 3> statusSeen{};
    // Many rows share a due text, so each distinct text is measured only once.
    QHash<QString, int> dueWidths;
    for (const DBRow& row : rows) {
        statusSeen[size_t(std::clamp(row.status, 0, 2))] = true;
        if (m_subtasks && row.subTotal > 0)
            widths[subtasks] = std::max(widths[subtasks], int(std::ceil(RowCells::subBarSize(row.subDone, row.subTotal, false).width())));
        const QString label = dueLabel(row);
        // One entry per row, in row order: painting and hit testing look the text up by row index.
        m_dueTexts << label;
        auto known = dueWidths.constFind(label);
        if (known == dueWidths.constEnd())
            known = dueWidths.insert(label, advance(m_font, label));
        widths[due] = std::max(widths[due], *known);
    }
    for (int s = 0; s < 3; ++s) {
        if (statusSeen[size_t(s)])
            widths[status] = std::max(widths[status], int(std::ceil(RowCells::statusPillSize(s).width())));
    }
    int fixed = 0;
    int columns = 0;
    for (int c = status; c < columnCount; ++c) {
        if (widths[size_t(c)] > 0) {
            fixed += widths[size_t(c)];
            ++columns;
        }
    }
    // The name takes what the other visible columns and their gaps leave. With 600 pixels, columns
    // of 70, 24, 50 and 20 and four gaps of 16, it gets 600 - 164 - 64 = 372. In a narrow widget
    // it stops at its header's width and the columns run past the right edge.
    widths[name] = std::max(widths[name], width() - fixed - columns * tableColumnGap);
    int x = 0;
    for (int c = 0; c < columnCount; ++c) {
        m_left[size_t(c)] = x;
        m_width[size_t(c)] = widths[size_t(c)];
        // A hidden column adds neither width nor gap, so the next one starts at the same x.
        if (widths[size_t(c)] > 0)
            x += widths[size_t(c)] + tableColumnGap;
    }
    setFixedHeight(sizeHint().height());
    updateGeometry();
}

QSize TableView::sizeHint() const
{
    const int count = int(rows().size());
    return QSize(minimumSizeHint().width(), m_headerHeight + 1 + count * (rowHeight + 1));
}

// Counts the name at its header's width, not its current one: that is stretched to fill the
// widget, and using it would keep the table from ever getting narrower.
QSize TableView::minimumSizeHint() const
{
    int fixed = 0;
    for (int c = status; c < columnCount; ++c) {
        if (m_width[size_t(c)] > 0)
            fixed += m_width[size_t(c)] + tableColumnGap;
    }
    return QSize(fixed + advance(m_headerFont, QStringLiteral("Name")), m_headerHeight + 1);
}

int TableView::rowTop(int index) const
{
    return m_headerHeight + 1 + index * (rowHeight + 1);
}

QRect TableView::cellRect(int index, int column) const
{
    return QRect(m_left[size_t(column)], rowTop(index), m_width[size_t(column)], rowHeight);
}

// The index must be valid. Apart from the name, which fills its cell so that even an empty one can
// be clicked, controls are only as large as their content, at the cell's left edge and centred in
// height: 20 pixels in a row of 34 start 7 down.
QRect TableView::controlRectAt(int index, Control control) const
{
    const DBRow& row = rows().at(index);
    const auto centred = [&](int column, QSize size) {
        const QRect cell = cellRect(index, column);
        return QRect(cell.left(), cell.top() + (cell.height() - size.height()) / 2, size.width(), size.height());
    };
    switch (control) {
    case Control::name:
        return cellRect(index, name);
    case Control::status:
        return centred(status, RowCells::statusPillSize(row.status).toSize());
    case Control::owner:
        return centred(owner, QSize(tableMoreSize, tableMoreSize));
    case Control::due:
        return centred(due, QSize(advance(m_font, m_dueTexts.value(index)), QFontMetrics(m_font).height()));
    case Control::more:
        return centred(more, QSize(tableMoreSize, tableMoreSize));
    default:
        return {};
    }
}

QRect TableView::controlRect(const QUuid& rowID, Control control) const
{
    const int index = indexOf(rowID);
    return index < 0 ? QRect() : controlRectAt(index, control);
}

namespace {

// The order is the reading order, and the array's size is the step between rows in accessible
// indexes.
constexpr std::array<RowsSurface::Control, 5> tableRowControls{RowsSurface::Control::name, RowsSurface::Control::status,
    RowsSurface::Control::owner, RowsSurface::Control::due, RowsSurface::Control::more};

} // namespace

int TableView::accessibleCount() const
{
    return int(rows().size() * tableRowControls.size());
}

RowsSurface::Hit TableView::accessibleHit(int index) const
{
    // With five controls per row, index 7 is row 1, control 2: its owner.
    const int row = index / int(tableRowControls.size());
    const Control control = tableRowControls[size_t(index) % tableRowControls.size()];
    if (row < 0 || row >= rows().size())
        return {};
    return Hit{control, row, -1, controlRectAt(row, control)};
}

RowsSurface::Hit TableView::hitAt(const QPoint& point) const
{
    const int y = point.y() - m_headerHeight - 1;
    if (y < 0)
        return {};
    const int index = y / (rowHeight + 1);
    // The second test rejects the line under a row: y = 34 gives row 0 with remainder 34, a miss,
    // while y = 35 is the top of row 1.
    if (index >= rows().size() || y % (rowHeight + 1) >= rowHeight)
        return {};
    for (const Control control : tableRowControls) {
        const QRect rect = controlRectAt(index, control);
        if (rect.contains(point))
            return Hit{control, index, -1, rect};
    }
    // Elsewhere on the line: the row, for its context menu.
    return Hit{Control::none, index, -1, QRect(0, rowTop(index), width(), rowHeight)};
}

void TableView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const Theme::Appearance look = appearance();
    const QColor secondary = Theme::textSecondary().resolve(look);
    const QColor tertiary = Theme::textTertiary().resolve(look);
    const QColor hairline = Theme::hairline().resolve(look);
    const QRect exposed = event->rect();

    const QStringList titles = headerTitles();
    int title = 0;
    for (int c = 0; c < more; ++c) {
        if (m_width[size_t(c)] == 0)
            continue;
        // Titles have their own counter because the list leaves out a hidden column, so column
        // numbers would run ahead of it.
        RowCells::paintText(painter, QRect(m_left[size_t(c)], 0, m_width[size_t(c)], m_headerHeight), titles.value(title++),
            m_headerFont, secondary);
    }
    painter.fillRect(QRect(0, m_headerHeight, width(), 1), hairline);

    const int count = int(rows().size());
    // Exposure starting in the header gives a negative value, hence the lower bound of 0. Without
    // rows the last index is -1 and the loop doesn't run.
    const int first = std::max(0, (exposed.top() - m_headerHeight - 1) / (rowHeight + 1));
    const int last = std::min(count - 1, (exposed.bottom() - m_headerHeight - 1) / (rowHeight + 1));
    const QColor text = Theme::text().resolve(look);
    for (int i = first; i <= last; ++i) {
        const DBRow& row = rows().at(i);
        // The name field lies over this cell during a rename, so the stored name isn't drawn
        // beneath it.
        if (!isEditing(row.id)) {
            const bool named = !row.name.isEmpty();
            RowCells::paintText(painter, cellRect(i, name), named ? row.name : QStringLiteral("Untitled"), m_nameFont,
                named ? text : tertiary);
        }
        RowCells::paintStatusPill(painter, controlRectAt(i, Control::status).topLeft(), row.status, look);
        if (m_subtasks) {
            const QRect cell = cellRect(i, subtasks);
            if (row.subTotal < 1)
                RowCells::paintText(painter, cell, RowCells::noValue(), m_font, tertiary);
            else
                RowCells::paintSubBar(painter, cell, row.subDone, row.subTotal, false, look);
        }
        RowCells::paintAvatar(painter, controlRectAt(i, Control::owner), row.owner, look);
        RowCells::paintText(painter, cellRect(i, due), m_dueTexts.value(i), m_font, secondary);
        Icons::paint(painter, controlRectAt(i, Control::more), u"ellipsis", 11, tertiary);
        painter.fillRect(QRect(0, rowTop(i) + rowHeight, width(), 1), hairline);
    }
}
