/*
 * Shows the notes window's sidebar as a tree whose rows a delegate paints by kind, with real
 * widgets laid over the rows that need a button, tag chips or a name field. The filter, the folded
 * folders and the folder being named live in shared objects; their change signals run the follow
 * methods, which bring the tree in line. While followFilter() and followFolded() move the tree,
 * m_following keeps its signals from being taken for the user's choices. A model reset drops the
 * tree's state and row widgets, so all of it is put back afterwards.
 */
#include "Notes/NotesSidebar.h"

#include "Model/AppModel.h"
#include "Model/CapturePanelService.h"
#include "Model/DeskOps.h"
#include "Model/FolderOps.h"
#include "Model/Folders.h"
#include "Model/ModelServices.h"
#include "Model/NoteOps.h"
#include "Model/NotesUI.h"
#include "Model/PadOps.h"
#include "Notes/NoteListView.h"
#include "Notes/SidebarAccessible.h"
#include "Notes/SidebarModel.h"
#include "Notes/TypeAhead.h"
#include "Store/Pad.h"
#include "Store/Persistence.h"
#include "UI/ActionItem.h"
#include "UI/Components.h"
#include "UI/FlowRow.h"
#include "UI/Icons.h"
#include "UI/KeyCaps.h"
#include "UI/StickyMenus.h"
#include "UI/Theme.h"

#include <QAbstractButton>

#include <QDragMoveEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Five of padding to each side of the keys, and never under 18, the height the cap is painted
// with: keys 6 wide get a cap of 18, keys 12 wide one of 22.
qreal keyCapWidth(const QString& keys)
{
    return std::max<qreal>(18, QFontMetricsF(Kbd::font()).horizontalAdvance(keys) + 10);
}

// The Quick Capture row's symbol, title and key cap side by side.
qreal captureLabelWidth(const QString& title, const QString& keys)
{
    // The 24 is the symbol's 16 and a gap of 8, as paint() lays them out. A title 90 wide with a
    // cap of 22 comes to 24 + 90 + 4 + 22 = 140.
    const qreal label = 24 + QFontMetricsF(Theme::systemFont(13)).horizontalAdvance(title);
    return keys.isEmpty() ? label : label + 4 + keyCapWidth(keys);
}

constexpr int rowHeight = 28;
// The pill is painted 30 high, which leaves 6 empty beneath it.
constexpr int captureHeight = 36;
constexpr int headingHeight = 30;

const Theme::DynamicColor& libraryTint(NotesFilter::Kind kind)
{
    switch (kind) {
    case NotesFilter::Kind::inbox:
        return Theme::teal();
    case NotesFilter::Kind::today:
        return Theme::orange();
    case NotesFilter::Kind::desk:
        return Theme::red();
    case NotesFilter::Kind::canvas:
        return Theme::purple();
    default:
        return Theme::accent();
    }
}

// An invalid index has no data, which reads as 0 and so as whatever kind has that value; a caller
// that may hold one, like the context menu's handler, has to test isValid() as well.
SidebarModel::RowKind kindOf(const QModelIndex& index)
{
    return SidebarModel::RowKind(index.data(SidebarModel::KindRole).toInt());
}

// Holds a chip's bare name and tells chips from other buttons: markTags() and tagChips() search
// the whole viewport, where the "+" button sits too.
const char* const tagProperty = "tagName";

// A tag chip: "#name" on a capsule, accented while its tag is the filter.
class TagChip : public QAbstractButton {
public:
    TagChip(const QString& name, QWidget* parent) : QAbstractButton(parent)
    {
        // Checked while its tag is the filter; the sidebar keeps that so, whatever the clicks do.
        setCheckable(true);
        setProperty(tagProperty, name);
        setText(u'#' + name);
        setAccessibleName(text());
        setFont(Theme::systemFont(11.5, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        // Reached with Tab, never taken by a click, and marked while it has the keyboard.
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override
    {
        // Seven to each side of the text and two above and below: text of 40 by 14 makes a chip of
        // 54 by 18, whose ends are painted with a radius of 9.
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()) + 14, metrics.height() + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Theme::Appearance look = Theme::appearanceOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(rect());
        painter.fillPath(Theme::continuousRoundedRect(box, box.height() / 2),
            (isChecked() ? Theme::accentSoft() : Theme::controlFill()).resolve(look));
        painter.setPen((isChecked() ? Theme::accent() : Theme::textSecondary()).resolve(look));
        painter.drawText(box, Qt::AlignCenter, text());
        if (hasFocus())
            paintFocusMark(painter, box, box.height() / 2, look);
    }
};

// Paints the sidebar's rows by their kind.
class SidebarDelegate : public QStyledItemDelegate {
public:
    SidebarDelegate(SidebarTree* tree, std::function<QString()> captureKeys, FolderStore& folders, FolderOps& folderOps)
        : QStyledItemDelegate(tree), m_tree(tree), m_captureKeys(std::move(captureKeys)), m_folders(folders),
          m_folderOps(folderOps)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        switch (kindOf(index)) {
        case SidebarModel::RowKind::capture:
            return QSize(200, captureHeight);
        case SidebarModel::RowKind::heading:
            return QSize(200, headingHeight);
        case SidebarModel::RowKind::tagCloud:
            return QSize(200, 24);
        default:
            return QSize(200, rowHeight);
        }
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // Null leaves the view without an editor, so no other kind of row can be named in place.
        if (kindOf(index) != SidebarModel::RowKind::folder)
            return nullptr;
        return new FolderNameField(index.data(SidebarModel::PathRole).toString(), m_folders, m_folderOps, parent);
    }
    // The field fills itself from its path when it is built. The base class would load the model's
    // text into it, also when the row's data changes, and overwrite what is being typed.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    // The name field answers its own keys and focus: the view's Return and focus-out handling
    // would commit through the model, which a folder rename does not go through.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // False lets the event go on to the field, whose own keyPressEvent() and focusOutEvent()
        // then run.
        if (qobject_cast<FolderNameField*>(object))
            return false;
        return QStyledItemDelegate::eventFilter(object, event);
    }
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A name field lies over the name: past the row's margin, its indent and the dot, short of the
        // count. The tag cloud takes its whole row.
        if (editor->objectName() == QLatin1String("newFolder")) {
            // The view places widgets set on its rows through this method too. The "+" keeps its
            // own size, centred on its place and then 3 lower, as the heading's text also sits
            // below the middle: in a row 30 high the place is 27 high, its centre is 13 down, and
            // the button's ends up 16 down.
            const QRect place = NotesSidebar::newFolderButton(option.rect);
            editor->setGeometry(QRect(QPoint(), editor->size()).translated(place.center() - QRect(QPoint(), editor->size()).center() + QPoint(0, 3)));
            return;
        }
        if (!qobject_cast<FolderNameField*>(editor)) {
            editor->setGeometry(option.rect);
            return;
        }
        const int indent = index.parent().isValid() ? 18 : 0;
        // The left edge is where paint() starts the name: 8 + 20 = 28 in at the top level, and 8 +
        // 18 + 20 = 46 for a subfolder. A change to one needs the same change to the other.
        editor->setGeometry(option.rect.adjusted(8 + indent + 20, 3, -40, -3));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const Theme::Appearance look = Theme::appearanceOf(option.widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Rows start at the left edge whatever their depth; subfolders step in by their own indent.
        const int indent = index.parent().isValid() ? 18 : 0;
        // A rect's right() is its last pixel, one less than left plus width. A top-level row 240
        // wide from 0 has right() 239, so its box runs from 8 to 231 and is 223 wide;
        // captureRowWidth() counts that lost 1.
        QRectF box(8 + indent, option.rect.top(), option.rect.right() - 8 - (8 + indent), option.rect.height());
        const QColor text = Theme::text().resolve(look);
        const QColor secondary = Theme::textSecondary().resolve(look);
        const QFont font = Theme::systemFont(13);
        const QFontMetricsF metrics(font);
        painter->setFont(font);

        const bool selected = option.state & QStyle::State_Selected;
        // The tree marks as target whatever row the model takes the drop on; the highlight is for
        // folders. When a row is both selected and targeted, the target's colour wins.
        const bool targeted = m_tree->dropTarget() == index && kindOf(index) == SidebarModel::RowKind::folder;
        if (selected || targeted) {
            const QRectF back = box.adjusted(-4, 1, 4, -1);
            painter->fillPath(Theme::continuousRoundedRect(back, 6),
                (targeted ? Theme::accentSoft() : Theme::hoverFill()).resolve(look));
            // The row a dragged note will land in is ringed as well, plain to see beside the pointer.
            if (targeted)
                paintFocusMark(*painter, back, 6, look);
        }
        // Marked while the keyboard moves through the list (after Tab), not after a click.
        if ((option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange) && m_tree->hasFocus())
            paintFocusMark(*painter, box.adjusted(-4, 1, 4, -1), 6, look);
        // Returns the room taken at the right, the digits and a gap of 4, which the callers pass
        // on so that the title ends before the count. Without a valid count nothing is drawn and
        // the title gets that room; a count of 0 is valid and is drawn.
        auto drawCount = [&](const QVariant& count) {
            if (!count.isValid())
                return qreal(0);
            const QString digits = QString::number(count.toInt());
            painter->setPen(secondary);
            painter->drawText(box, Qt::AlignVCenter | Qt::AlignRight, digits);
            return metrics.horizontalAdvance(digits) + 4;
        };
        // The title is cut to the very width it is drawn in: from x 32, with the box ending at 231
        // and 18 taken at the right, 181 remain.
        auto drawTitle = [&](qreal x, qreal trailing, const QString& title, const QColor& color) {
            painter->setPen(color);
            const QRectF place(x, box.top(), box.right() - trailing - x, box.height());
            painter->drawText(place, Qt::AlignVCenter | Qt::AlignLeft, metrics.elidedText(title, Qt::ElideRight, place.width()));
        };

        switch (kindOf(index)) {
        case SidebarModel::RowKind::capture: {
            const QRectF pill(box.left(), box.top(), box.width(), 30);
            painter->fillPath(Theme::continuousRoundedRect(pill, 8), Theme::controlFill().resolve(look));
            const QRectF inner = pill.adjusted(8, 0, -8, 0);
            Icons::paint(*painter, QRectF(inner.left(), inner.top(), 16, inner.height()), u"sparkles", 13,
                Theme::accent().resolve(look));
            qreal trailing = 0;
            const QString title = index.data().toString();
            // Asked for at each paint, so the cap follows the keys in force. With no function set,
            // or with empty keys, there is no cap.
            const QString keys = m_captureKeys ? m_captureKeys() : QString();
            // The key cap shows only beside the whole title; a sidebar dragged narrow keeps the title.
            if (!keys.isEmpty() && captureLabelWidth(title, keys) <= inner.width()) {
                const QFont capFont = Kbd::font();
                const qreal width = keyCapWidth(keys);
                const QRectF cap(inner.right() - width, inner.center().y() - 9, width, 18);
                painter->setPen(Theme::hairline().resolve(look));
                painter->setBrush(Qt::NoBrush);
                // Half a unit in, so that the outline, 1 wide, stays inside the cap instead of
                // straddling its edge.
                painter->drawRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
                painter->setFont(capFont);
                painter->setPen(secondary);
                painter->drawText(cap, Qt::AlignCenter, keys);
                // The title is cut with the metrics of the row's font, so it has to be painted in
                // that font again and not in the cap's.
                painter->setFont(font);
                trailing = width + 4;
            }
            painter->setPen(text);
            const QRectF label(inner.left() + 24, inner.top(), inner.width() - 24 - trailing, inner.height());
            painter->drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                metrics.elidedText(title, Qt::ElideRight, label.width()));
            break;
        }
        case SidebarModel::RowKind::library: {
            // A library row carries its position in library(), which must be in range: the symbol,
            // title and tint come from that entry, and only the count from the row.
            const SidebarModel::Library& entry = SidebarModel::library()[index.data(SidebarModel::FilterIndexRole).toInt()];
            Icons::paint(*painter, QRectF(box.left(), box.top(), 16, box.height()), entry.symbol, 13,
                libraryTint(entry.filter.kind).resolve(look));
            const qreal trailing = drawCount(index.data(SidebarModel::CountRole));
            drawTitle(box.left() + 24, trailing, entry.title, text);
            break;
        }
        case SidebarModel::RowKind::heading: {
            painter->setFont(Theme::systemFont(11, QFont::DemiBold));
            painter->setPen(secondary);
            painter->drawText(box.adjusted(0, 6, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
            break;
        }
        case SidebarModel::RowKind::pad: {
            QList<PaperColor> colors;
            for (const QVariant& raw : index.data(SidebarModel::PadColorsRole).toList())
                colors.push_back(PaperColor(raw.toInt()));
            paintPadIcon(*painter, QPointF(box.left() + 1, box.center().y() - 7), colors);
            const bool hidden = index.data(SidebarModel::HiddenRole).toBool();
            qreal trailing = 0;
            // The eye takes the place of the count, so a hidden pad's number is not shown. Its 14
            // and a gap of 4 make the 18 kept free.
            if (hidden) {
                Icons::paint(*painter, QRectF(box.right() - 14, box.top(), 14, box.height()), u"eye.slash", 11, secondary);
                trailing = 18;
            } else {
                trailing = drawCount(index.data(SidebarModel::CountRole));
            }
            drawTitle(box.left() + 24, trailing, index.data().toString(), hidden ? secondary : text);
            break;
        }
        case SidebarModel::RowKind::folder: {
            const QString path = index.data(SidebarModel::PathRole).toString();
            painter->setPen(Qt::NoPen);
            painter->setBrush(Theme::folderTint(path).resolve(look));
            painter->drawEllipse(QRectF(box.left() + 4, box.center().y() - 4, 8, 8));
            qreal trailing = 0;
            // A top-level folder with subfolders folds them with the chevron at its end.
            if (index.model()->hasChildren(index)) {
                // activate() tests clicks against this same rect, so the place that folds is the
                // place where the chevron is drawn.
                const QRect chevron = NotesSidebar::disclosureButton(option.rect);
                painter->save();
                // The symbol is drawn around the origin, so that the quarter turn of an unfolded
                // folder makes it point down without leaving its spot.
                painter->translate(QRectF(chevron).center());
                if (m_tree->isExpanded(index))
                    painter->rotate(90);
                Icons::paint(*painter, QRectF(-6, -6, 12, 12), u"chevron.right", 9, secondary);
                painter->restore();
                // drawCount() and drawTitle() read the box by reference, so narrowing it here
                // moves the count to the left of the chevron and ends the title sooner.
                box.setRight(chevron.left() - 4);
            }
            trailing = drawCount(index.data(SidebarModel::CountRole));
            // indexWidget() also finds the open name field. While it lies over the row the old
            // name is left out, so that it cannot show around the field; the dot and the count
            // stay.
            if (!m_tree->indexWidget(index))
                drawTitle(box.left() + 20, trailing, index.data().toString(), text);
            break;
        }
        case SidebarModel::RowKind::database:
            Icons::paint(*painter, QRectF(box.left(), box.top(), 16, box.height()), u"tablecells", 12, secondary);
            drawTitle(box.left() + 24, 0, index.data().toString(), text);
            break;
        // Nothing to paint: placeTags() lays a widget with the chips over this row.
        case SidebarModel::RowKind::tagCloud:
            break;
        }
        painter->restore();
    }

private:
    SidebarTree* m_tree;
    std::function<QString()> m_captureKeys;
    FolderStore& m_folders;
    FolderOps& m_folderOps;
};

// The footer under the list: where the notes live and whether they are being saved.
class SidebarFooter : public QWidget {
public:
    explicit SidebarFooter(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(36);
        setAccessibleName(storeFailed() ? QStringLiteral("On this computer · Not saving") : QStringLiteral("On this computer · Saved"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Theme::Appearance look = Theme::appearanceOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRect(0, 0, width(), 1), Theme::hairline().resolve(look));
        const QFont font = Theme::systemFont(11.5);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        const QColor secondary = Theme::textSecondary().resolve(look);
        // The pen's place along the line. Every symbol moves it on by 20 and every word by its
        // width and 6, so the order of the calls below is the order on screen.
        qreal x = 16;
        const QRectF line(0, 10, width(), height() - 20);
        auto symbol = [&](QStringView name, const QColor& color) {
            Icons::paint(painter, QRectF(x, line.top(), 14, line.height()), name, 11, color);
            x += 14 + 6;
        };
        auto word = [&](const QString& text) {
            painter.setPen(secondary);
            painter.drawText(QRectF(x, line.top(), width() - x, line.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
            x += metrics.horizontalAdvance(text) + 6;
        };
        const bool failed = storeFailed();
        symbol(u"internaldrive", secondary);
        word(QStringLiteral("On this computer"));
        word(QStringLiteral("·"));
        symbol(failed ? u"exclamationmark.triangle" : u"checkmark.circle", (failed ? Theme::red() : Theme::green()).resolve(look));
        word(failed ? QStringLiteral("Not saving") : QStringLiteral("Saved"));
    }
};

} // namespace

void paintPadIcon(QPainter& painter, const QPointF& topLeft, const QList<PaperColor>& colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The last colour lies at the back, at the frame's corner; each one before it sits 3 further in.
    for (qsizetype i = colors.size() - 1, step = 0; i >= 0; --i, ++step) {
        // Three colours fill a place of 16 by 16, with squares at 0, 3 and 6. The first colour is
        // painted last and so lies on top; an empty list paints nothing.
        const QRectF square(topLeft.x() + 3 * step, topLeft.y() + 3 * step, 10, 10);
        const QPainterPath shape = Theme::continuousRoundedRect(square, 2.5);
        painter.fillPath(shape, swatchColor(colors[i]));
        painter.setPen(QPen(QColor(0, 0, 0, 64), 0.5));
        painter.setBrush(Qt::NoBrush);
        // A quarter in, half the pen's width, keeps the outline within the filled square.
        painter.drawPath(Theme::continuousRoundedRect(square.adjusted(0.25, 0.25, -0.25, -0.25), 2.5));
    }
    painter.restore();
}

// The path says which folder to rename and also tells commit() and Escape whether the rename in
// progress is still this field's.
FolderNameField::FolderNameField(QString path, FolderStore& folders, FolderOps& folderOps, QWidget* parent)
    : QLineEdit(parent), m_path(std::move(path)), m_folders(folders), m_folderOps(folderOps)
{
    setFrame(false);
    setPlaceholderText(QStringLiteral("Folder name"));
    setAccessibleName(QStringLiteral("Folder name"));
    setText(folderLeafName(m_path));
    selectAll();
}

void FolderNameField::commit()
{
    // Return commits at once, and the field losing the focus as it closes asks for a second
    // commit. By then the store no longer names this folder, so the second one does nothing; the
    // same test keeps Escape from saving the name.
    if (m_folders.renaming() != m_path)
        return;
    // A refused name has said why in its toast; the field closes either way.
    m_folderOps.renameFolder(m_path, text());
    // This is what closes the field: renamingChanged runs followRenaming(), which finds no folder
    // to name and closes the row's editor. It comes after the rename, which still needs this
    // field's text.
    m_folders.setRenaming(std::nullopt);
}

void FolderNameField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        commit();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // The test keeps a field that is on its way out from ending a rename begun on another
        // folder. The key is used up here in either case and does not go on to the parent widgets.
        if (m_folders.renaming() == m_path)
            m_folders.setRenaming(std::nullopt);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void FolderNameField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Run after the focus change settles: committing closes (deletes) this field.
    QTimer::singleShot(0, this, [this] {
        // If the focus is back by now, the naming goes on. The field is the timer's context, so
        // nothing runs if it was deleted in the meantime.
        if (!hasFocus())
            commit();
    });
}

// Moves the drop mark and repaints just the row that loses it and the one that gains it. An
// invalid index clears the mark, and the same row again costs nothing, as a drag reports many
// moves over one row.
void SidebarTree::setDropTarget(const QModelIndex& index)
{
    if (m_dropTarget == index)
        return;
    const QPersistentModelIndex before = m_dropTarget;
    m_dropTarget = index;
    if (before.isValid())
        update(before);
    if (index.isValid())
        update(index);
}

SidebarTree::SidebarTree(QWidget* parent) : QTreeView(parent), m_typeAhead(new TypeAhead(this)) {}

// Does the work of a click without the mouse. A selectable row becomes current, which sets the
// filter through currentChanged; any other row emits clicked and so reaches activate().
void SidebarTree::press(const QModelIndex& row)
{
    if (row.flags() & Qt::ItemIsSelectable)
        setCurrentIndex(row);
    else
        Q_EMIT clicked(row);
}

void SidebarTree::keyboardSearch(const QString& search)
{
    // A letter that is not allowed is dropped here, since the base class would move the current
    // row and with it the filter.
    if (m_typeAhead->allowed())
        QTreeView::keyboardSearch(search);
}

void SidebarTree::mousePressEvent(QMouseEvent* event)
{
    // The base class would make the row under the pointer current and so switch the filter. The
    // folder menu does not need the press: it comes from the view's context menu signal.
    if (event->button() == Qt::RightButton)
        event->accept();
    else
        QTreeView::mousePressEvent(event);
}

void SidebarTree::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class was not given this button's press, so it does not get the release either.
    if (event->button() == Qt::RightButton)
        event->accept();
    else
        QTreeView::mouseReleaseEvent(event);
}

void SidebarTree::dragMoveEvent(QDragMoveEvent* event)
{
    // The base class goes first, as its verdict on the event is read below.
    QTreeView::dragMoveEvent(event);
    const QModelIndex over = indexAt(event->position().toPoint());
    // Row and column -1 with the row as parent ask about a drop on the row itself, not between its
    // children. Empty space, a refused event or a refusal by the model clears the mark.
    setDropTarget(event->isAccepted() && over.isValid() && model()->canDropMimeData(event->mimeData(), event->dropAction(), -1, -1, over)
        ? over : QModelIndex());
}

void SidebarTree::dragLeaveEvent(QDragLeaveEvent* event)
{
    QTreeView::dragLeaveEvent(event);
    setDropTarget({});
}

void SidebarTree::dropEvent(QDropEvent* event)
{
    // Cleared before the base class hands the data to the model, so that no mark is left whatever
    // the drop does to the rows.
    setDropTarget({});
    QTreeView::dropEvent(event);
}

// The strip 12 wide that ends 8 short of the row's right edge, in the coordinates of the row
// given. A row 240 wide from 0 gives 219 to 230.
QRect NotesSidebar::disclosureButton(const QRect& row)
{
    return QRect(row.right() - 8 - 12, row.top(), 12, row.height());
}

// In a row 240 wide from 0 this covers 213 to 230, so the "+" and the folders' chevrons end on the
// same pixel.
QRect NotesSidebar::newFolderButton(const QRect& row)
{
    return QRect(row.right() - 8 - 18, row.top(), 18, row.height() - 3);
}

NotesSidebar::NotesSidebar(AppModel& model, NotesUI& ui, FolderStore& folders, FolderOps& folderOps, Services services,
    QWidget* parent)
    : QWidget(parent), m_app(model), m_ui(ui), m_folders(folders), m_folderOps(folderOps), m_services(std::move(services))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    m_model = new SidebarModel(model, ui, folders, folderOps, this);
    SidebarAccessibility::install();
    m_tree = new SidebarTree(this);
    m_tree->setItemDelegate(new SidebarDelegate(m_tree, m_services.captureKeys, folders, folderOps));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setIndentation(0);
    m_tree->setRootIsDecorated(false);
    m_tree->setItemsExpandable(true);
    // A double click starts a rename, so it must not fold the folder as well.
    m_tree->setExpandsOnDoubleClick(false);
    // followRenaming() opens the name field when the store says so; the view must not begin an
    // edit of its own.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setAcceptDrops(true);
    m_tree->setDragDropMode(QAbstractItemView::DropOnly);
    // Every drop lands on the row under the pointer, never between rows.
    m_tree->setDragDropOverwriteMode(true);
    m_tree->setDropIndicatorShown(false);
    m_tree->setMouseTracking(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->setAccessibleName(QStringLiteral("Sidebar"));
    clearBackground(*m_tree);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_tree, 1);
    column->addWidget(new SidebarFooter(this));

    // This has to follow setModel(), which gives the tree a new selection model; connections to
    // the earlier one would hear nothing.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (m_following)
            return;
        // The view makes a row current when its name field takes the keyboard; a folder being
        // named is not chosen by that, and the list keeps the filter the user had.
        if (m_renamed.isValid() && current == m_renamed) {
            // Put off to the next turn, because the selection model is still in the middle of the
            // change reported here.
            QTimer::singleShot(0, this, &NotesSidebar::followFilter);
            return;
        }
        // A row that stands for no filter cannot stay current: on the next turn the tree goes back
        // to the row of the filter in force.
        if (const std::optional<NotesFilter> filter = m_model->filterOf(current))
            m_ui.setFilter(*filter);
        else
            QTimer::singleShot(0, this, &NotesSidebar::followFilter);
    });
    // Deselecting is ignored: the filter stays and so does its row.
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_following && !m_tree->selectionModel()->hasSelection())
            QTimer::singleShot(0, this, &NotesSidebar::followFilter);
    });
    connect(&m_ui, &NotesUI::filterChanged, this, &NotesSidebar::followFilter);
    connect(m_tree, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // The signal does not say where in the row the click fell, which the chevron's test needs,
        // so the pointer's position is read now.
        activate(index, m_tree->viewport()->mapFromGlobal(QCursor::pos()));
    });
    const auto rename = [this](const QModelIndex& index) {
        // Only the store is told; its renamingChanged signal then opens the field. The menu's
        // Rename takes the same path.
        if (kindOf(index) == SidebarModel::RowKind::folder)
            m_folders.setRenaming(index.data(SidebarModel::PathRole).toString());
    };
    connect(m_tree, &QAbstractItemView::doubleClicked, this, rename);
    connect(m_tree, &SidebarTree::renameRequested, this, rename);
    connect(m_tree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // Rows unfolded by followFilter() to show a chosen subfolder, or set by followFolded(),
        // are not the user's doing and must not be written back to the store.
        if (m_following)
            return;
        QSet<QString> folded = m_folders.folded();
        folded.remove(index.data(SidebarModel::PathRole).toString());
        m_folders.setFolded(folded);
    });
    connect(m_tree, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (m_following)
            return;
        QSet<QString> folded = m_folders.folded();
        folded.insert(index.data(SidebarModel::PathRole).toString());
        m_folders.setFolded(folded);
    });
    connect(&m_folders, &FolderStore::foldedChanged, this, &NotesSidebar::followFolded);
    connect(&m_folders, &FolderStore::renamingChanged, this, &NotesSidebar::followRenaming);
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_tree->indexAt(at);
        if (kindOf(index) != SidebarModel::RowKind::folder || !index.isValid())
            return;
        QMenu* menu = folderMenu(index, this);
        // A new menu is built for each request, and without this each would live on as a child of
        // the sidebar.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_tree->viewport()->mapToGlobal(at));
    });
    // Connected after setModel(), so the tree has dealt with the reset before this runs. Folding
    // comes before the filter: followFilter() may open the folder around the chosen row, and
    // followFolded() run later would close it again.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        followFolded();
        followFilter();
        placeTags();
        followRenaming();
    });
    followFolded();
    followFilter();
    placeTags();
}

FolderNameField* NotesSidebar::nameField() const
{
    // The persistent index turns invalid when its row goes, so a reset in the middle of a rename
    // gives null here, not a stale row.
    return m_renamed.isValid() ? qobject_cast<FolderNameField*>(m_tree->indexWidget(m_renamed)) : nullptr;
}

// Makes the filter's row current and marks its chip, whoever changed the filter. It also serves to
// undo a move to a row that cannot be chosen, and so must do no harm when nothing has changed.
void NotesSidebar::followFilter()
{
    m_following = true;
    const QModelIndex row = m_model->indexOf(m_ui.filter());
    if (row.isValid()) {
        if (row.parent().isValid())
            m_tree->expand(row.parent());
        m_tree->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
    } else {
        // A filter without a row leaves nothing selected; if it is a tag, its chip shows it.
        // Clearing also reports a new current row, which m_following mutes.
        m_tree->selectionModel()->clear();
    }
    m_following = false;
    markTags();
    m_tree->viewport()->update();
}

void NotesSidebar::followFolded()
{
    m_following = true;
    for (int i = 0; i < m_model->rowCount(); ++i) {
        const QModelIndex row = m_model->index(i, 0);
        // The store lists the folded paths, so a folder it does not mention is shown unfolded.
        // Rows without children are passed over.
        if (m_model->rowCount(row) > 0)
            m_tree->setExpanded(row, !m_folders.folded().contains(row.data(SidebarModel::PathRole).toString()));
    }
    m_following = false;
}

// Keeps one name field at most, on the folder the store is naming. A change of folder closes the
// old field before the new one opens, and a call with nothing changed leaves the open field and
// its text alone.
void NotesSidebar::followRenaming()
{
    const std::optional<QString> renaming = m_folders.renaming();
    const QModelIndex wanted = renaming ? m_model->folderIndex(*renaming) : QModelIndex();
    if (m_renamed.isValid() && m_renamed != wanted) {
        m_tree->closePersistentEditor(m_renamed);
        m_renamed = QPersistentModelIndex();
    }
    // Reached with no wanted row when nothing is being named or the named path has no row; the
    // field is closed by then and the model hears that editing is over.
    if (!wanted.isValid() || m_renamed == wanted) {
        m_model->setEditing(m_renamed.isValid());
        return;
    }
    if (wanted.parent().isValid())
        m_tree->expand(wanted.parent());
    // Set before the editor opens: the field taking the keyboard makes this row current, and the
    // currentChanged handler knows by m_renamed that the folder was not chosen.
    m_renamed = wanted;
    m_model->setEditing(true);
    m_tree->scrollTo(wanted);
    m_tree->openPersistentEditor(wanted);
    // The field takes the focus once it is on screen.
    QTimer::singleShot(0, this, [this] {
        // Looked up again, as the rename may have ended or moved to another folder since the timer
        // was set.
        if (FolderNameField* field = nameField()) {
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
        }
    });
}

// Builds the widgets that lie over rows. The tree owns them and drops them with a model reset, so
// this runs again after each one, and nothing may rely on a chip living longer.
void NotesSidebar::placeTags()
{
    // The Folders heading's "+": a button of its own, so that it has a name and takes the keyboard.
    if (const QModelIndex heading = m_model->headingIndex(QStringLiteral("Folders")); heading.isValid()) {
        auto* add = new BarButton(QStringLiteral("plus"), QStringLiteral("New Folder (Ctrl+Alt+N)"), Theme::textSecondary(),
            [this] { m_folderOps.newFolder(std::nullopt); });
        // updateEditorGeometry() knows the button by this name; without it the button would be
        // stretched over the whole row.
        add->setObjectName(QStringLiteral("newFolder"));
        add->setAccessibleName(QStringLiteral("New Folder"));
        add->setFocusPolicy(Qt::TabFocus);
        m_tree->setIndexWidget(heading, add);
        m_newFolder = add;
    }
    QList<QAbstractButton*> chips;
    for (int i = 0; i < m_model->rowCount(); ++i) {
        const QModelIndex row = m_model->index(i, 0);
        if (kindOf(row) != SidebarModel::RowKind::tagCloud)
            continue;
        // Made without a parent, as setIndexWidget() takes it over below.
        auto* cloud = new QWidget;
        auto* flow = new FlowRow(4, cloud);
        flow->setContentsMargins(8, 2, 8, 6);
        for (const QString& name : row.data(SidebarModel::TagsRole).toStringList()) {
            const NotesFilter filter = NotesFilter::tag(name);
            auto* chip = new TagChip(name, cloud);
            connect(chip, &QAbstractButton::clicked, this, [this, filter] {
                m_ui.setFilter(filter);
                // A click has already flipped the chip's checked state. Clicking the tag that is
                // the filter would leave its chip unmarked though the filter stays, so the marks
                // are set anew here.
                markTags();
            });
            flow->addWidget(chip);
            chips << chip;
        }
        const int width = std::max(120, m_tree->viewport()->width());
        // The tree makes a row at least as high as the widget set on it, so wrapped chips get the
        // lines they need and the delegate's 24 is just the least. The floor of 120 serves calls
        // made while the viewport is still very narrow.
        cloud->setFixedHeight(flow->heightForWidth(width));
        m_tree->setIndexWidget(row, cloud);
    }
    // Tab goes through the sidebar in the order it shows: the list, the "+", the tags. Rows made
    // again would otherwise join the end of the window's chain.
    QWidget* previous = m_tree;
    if (m_newFolder) {
        setTabOrder(previous, m_newFolder);
        previous = m_newFolder;
    }
    for (QAbstractButton* chip : std::as_const(chips)) {
        setTabOrder(previous, chip);
        previous = chip;
    }
    // The new chips start out unchecked, whatever the filter is.
    markTags();
}

int NotesSidebar::captureRowWidth() const
{
    // The row's box is the viewport less 8 on each side (and 1), the pill's inner 8 on each side;
    // a long list adds its scroll bar.
    const QString keys = m_services.captureKeys ? m_services.captureKeys() : QString();
    // Rounded up, as a fraction too little would hide the key cap. A label of 140.2 with no frame
    // and a scroll bar of 14 needs 141 + 33 + 14 = 188.
    return int(std::ceil(captureLabelWidth(QStringLiteral("Quick Capture"), keys))) + 8 + 8 + 8 + 8 + 1
        + 2 * m_tree->frameWidth() + m_tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_tree);
}

QAbstractButton* NotesSidebar::newFolderButton() const
{
    return m_newFolder;
}

QStringList NotesSidebar::tagChips() const
{
    QStringList out;
    for (QAbstractButton* chip : m_tree->viewport()->findChildren<QAbstractButton*>()) {
        // A chip reads as "#work", or as "#work (on)" while it is checked; the "+" button has no
        // tag property and is passed over.
        if (chip->property(tagProperty).isValid())
            out << chip->text() + (chip->isChecked() ? QStringLiteral(" (on)") : QString());
    }
    return out;
}

void NotesSidebar::markTags()
{
    for (QAbstractButton* chip : m_tree->viewport()->findChildren<QAbstractButton*>()) {
        const QVariant name = chip->property(tagProperty);
        // setChecked() does not emit clicked, so marking the chips cannot set the filter in turn.
        if (name.isValid())
            chip->setChecked(m_ui.filter() == NotesFilter::tag(name.toString()));
    }
}

// Carries out clicks on rows that do something beyond setting the filter; a selectable row has
// become current by the time this runs. The point is in the viewport's coordinates, like
// visualRect().
void NotesSidebar::activate(const QModelIndex& index, const QPoint& at)
{
    switch (kindOf(index)) {
    case SidebarModel::RowKind::capture:
        if (CapturePanelService* capture = m_app.capturePanel())
            capture->show(std::nullopt);
        break;
    case SidebarModel::RowKind::folder:
        // Folding goes through the tree, whose expanded and collapsed signals then store it. A
        // click beside the chevron does nothing more here.
        if (m_model->hasChildren(index) && disclosureButton(m_tree->visualRect(index)).contains(at))
            m_tree->setExpanded(index, !m_tree->isExpanded(index));
        break;
    case SidebarModel::RowKind::pad: {
        const QUuid id = index.data(SidebarModel::IdRole).toUuid();
        if (Pad* pad = m_app.pad(id)) {
            if (pad->hidden())
                m_app.padOps().setPadHidden(*pad, false);
            // A pad can be out of sight on its own account or along with everything else, so both
            // are lifted before it comes to the front. This call is a toggle and would hide a desk
            // that is showing, hence the test.
            if (m_app.device().hidden)
                m_app.deskOps().toggleHidden();
            m_app.deskOps().bringToFront(id);
            if (DeskService* desk = m_app.desk())
                desk->bringToFront(id);
        }
        break;
    }
    case SidebarModel::RowKind::database: {
        const QUuid note = index.data(SidebarModel::IdRole).toUuid();
        // Set first, since the list under a narrower filter may not hold the note about to be
        // shown.
        m_ui.setFilter(NotesFilter::all());
        m_app.noteOps().showNote(note);
        break;
    }
    default:
        break;
    }
}

// Builds the menu and leaves showing and deleting it to the caller. The actions hold the folder's
// path and not its index, which a model reset while the menu is open would make stale.
QMenu* NotesSidebar::folderMenu(const QModelIndex& index, QWidget* parent)
{
    auto* menu = new AppMenu(parent);
    const QString path = index.data(SidebarModel::PathRole).toString();
    menu->addAction(symbolIcon(QStringLiteral("square.and.pencil")), menuTitle(QStringLiteral("New Note in ") + folderLeafName(path)),
        this, [this, path] { m_app.noteOps().newNote(QString(), path, {}, true); });
    if (index.data(SidebarModel::CanNestRole).toBool())
        menu->addAction(symbolIcon(QStringLiteral("folder.badge.plus")), QStringLiteral("New Subfolder"), this,
            [this, path] { m_folderOps.newFolder(path); });
    menu->addSeparator();
    menu->addAction(symbolIcon(QStringLiteral("pencil")), QStringLiteral("Rename"), this, [this, path] { m_folders.setRenaming(path); });
    markDestructive(menu->addAction(QStringLiteral("Delete Folder"), this, [this, path] { m_folderOps.deleteFolder(path); }),
        QStringLiteral("trash"));
    return menu;
}
