/*
 * Handles input, renaming, menus and accessibility labels for the table and the board, which
 * supply the layout through relayout(), controlRect(), hitAt() and accessibleHit(). Mouse,
 * keyboard and assistive presses all end in activate(), which sets the shared editing id or opens
 * a menu or popover. A change of that id comes back through syncField(), which creates, moves or
 * ends the single name field. The keyboard's place is remembered by row id, control and column,
 * with a list index as fallback, so it survives rows being replaced.
 */
#include "Databases/RowsSurface.h"

#include "Databases/NameFields.h"
#include "Databases/RowCells.h"
#include "Databases/RowMenus.h"
#include "Databases/RowsAccessible.h"
#include "Model/AppModel.h"
#include "Model/DatabaseOps.h"
#include "UI/Components.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

RowsSurface::RowsSurface(const RowScope& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    // A click on the rows takes the keyboard, which ends a rename elsewhere; Tab reaches them too.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    RowsAccessibility::install();
    // The scope must carry an editing object: it is connected here, and syncField() reads it
    // without a null test.
    connect(m_scope.editing, &RowEditing::changed, this, &RowsSurface::syncField);
}

RowsSurface::~RowsSurface() = default;

QMenu* RowsSurface::openMenu() const
{
    return m_menu;
}

RowPopover* RowsSurface::openPopover() const
{
    return m_popover;
}

void RowsSurface::setRows(const QList<DBRow>& rows)
{
    m_rows = rows;
    // The layout comes first, because syncField() asks controlRect() where the name field belongs
    // and whether the name has any room at all.
    relayout();
    syncField();
    update();
}

// Returns the index in the rows held here, or -1 when the id is not among them.
int RowsSurface::indexOf(const QUuid& rowID) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].id == rowID)
            return int(i);
    }
    return -1;
}

bool RowsSurface::isEditing(const QUuid& rowID) const
{
    return m_field && m_field->rowID() == rowID;
}

void RowsSurface::endEditing()
{
    // The member is emptied before anything else, so if moving the focus or committing changes the
    // editing id and leads back here through syncField(), the nested call finds no field and does
    // nothing.
    if (RowNameField* field = std::exchange(m_field, nullptr)) {
        // The keyboard stays on the row's name rather than going on to whatever follows.
        if (field->hasFocus()) {
            // The old index is kept as the fallback in case this row disappears, for example when
            // the commit changes the list.
            m_keyboard = KeyboardPlace{field->rowID(), Control::name, -1, m_keyboard.index};
            m_keyboardMark = true;
            setFocus(Qt::OtherFocusReason);
        }
        field->hide();
        field->commit();
        // Deletion waits for the event loop, as this may run inside one of the field's own event
        // handlers.
        field->deleteLater();
        update();
    }
}

void RowsSurface::syncField()
{
    // A reference rather than a copy: if ending the old rename changes the id, the tests further
    // down see the new value.
    const std::optional<QUuid>& editing = m_scope.editing->value();
    // The field of another row, or of a row no longer here, goes, and that ends its rename.
    if (m_field && (editing != m_field->rowID() || indexOf(m_field->rowID()) < 0))
        endEditing();
    // Nothing is being renamed, or the right field is already open, perhaps made by a nested call
    // during endEditing(); it just needs its place.
    if (!editing || m_field)
        return placeField();
    const int index = indexOf(*editing);
    // No field is made while the row is missing or its name has no room. The id stays set, so a
    // later setRows() tries again; that is how a newly added row gets its field if it was not in
    // the list yet.
    if (index < 0 || controlRect(*editing, Control::name).isEmpty())
        return;
    m_field = new RowNameField(m_scope, m_rows[index], this);
    m_field->setFont(nameFont());
    placeField();
    m_field->show();
    update();
    // Focus once the field is on screen.
    QTimer::singleShot(0, m_field, [field = QPointer<RowNameField>(m_field)] {
        // The rename may end before the timer fires, and a field that has ended must not take the
        // keyboard back.
        if (field && !field->ended())
            field->setFocus(Qt::OtherFocusReason);
    });
}

void RowsSurface::placeField()
{
    if (m_field)
        m_field->setGeometry(controlRect(m_field->rowID(), Control::name));
}

void RowsSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The field is placed after the relayout, or it would keep the rectangle of the old width.
    relayout();
    placeField();
}

// Carries out what a press on the control does. The "+" is handled before the row check because it
// belongs to a column and needs no valid row; a row index outside the list is ignored.
void RowsSurface::activate(const Hit& hit)
{
    if (hit.control == Control::add) {
        // The new row goes straight into renaming, through the id addRow() returns.
        if (Database* db = m_scope.database())
            m_scope.editing->set(m_scope.model->databaseOps().addRow(*db, hit.column));
        return;
    }
    if (hit.row < 0 || hit.row >= m_rows.size())
        return;
    // A copy, because starting a rename or opening a popover can end another edit, and the store
    // change that follows may replace m_rows.
    const DBRow row = m_rows[hit.row];
    switch (hit.control) {
    case Control::name:
        m_scope.editing->set(row.id);
        break;
    case Control::status:
        popMenu(RowMenus::statusMenu(m_scope, row, this), hit.rect);
        break;
    case Control::owner:
        popOwnerMenu(row, hit.rect);
        break;
    case Control::due:
        showPopover(new DuePopover(m_scope, row, this), hit.rect);
        break;
    case Control::more:
        popMenu(RowMenus::rowMenu(m_scope, row, this), hit.rect);
        break;
    default:
        break;
    }
}

void RowsSurface::popMenu(QMenu* menu, const QRect& anchor)
{
    m_menu = menu;
    // popup() returns at once instead of waiting for a choice, and the menu deletes itself on
    // closing. QRect's bottom is its last row of pixels, so a control at y 100 with height 20 has
    // bottom 119 and its menu opens at 121.
    menu->popup(mapToGlobal(anchor.bottomLeft() + QPoint(0, 2)));
}

void RowsSurface::popRowMenu(const DBRow& row, const QPoint& global)
{
    m_menu = RowMenus::rowMenu(m_scope, row, this);
    m_menu->popup(global);
}

void RowsSurface::popOwnerMenu(const DBRow& row, const QRect& anchor)
{
    // The callback runs later, when "Other Initials…" is chosen. By then the surface may be
    // destroyed and the row changed, moved or deleted, so it holds a guarded pointer and the row's
    // id and looks up the rest again.
    const QPointer<RowsSurface> self(this);
    popMenu(RowMenus::ownerMenu(m_scope, row, this,
                [self, id = row.id] {
                    if (!self)
                        return;
                    // The row as stored when the popover opens, under the avatar.
                    const std::optional<DBRow> stored = self->m_scope.storedRow(id);
                    const QRect at = self->controlRect(id, Control::owner);
                    // Without a stored row or a visible avatar there is nothing to edit or to open
                    // under, so the choice does nothing.
                    if (stored && !at.isEmpty())
                        self->showPopover(new InitialsPopover(self->m_scope, *stored, self), at);
                }),
        anchor);
}

void RowsSurface::showPopover(RowPopover* popover, const QRect& anchor)
{
    // Closing the earlier popover hides it, and a DuePopover stores its picked day at that point,
    // so that day is saved before the next popover appears.
    if (m_popover)
        m_popover->close();
    m_popover = popover;
    popover->popUp(this, anchor);
}

// Gives the tooltip text, reused as the accessible label for "+" and the row options. A name, a
// card and empty space return an empty string, which event() takes as a sign to hide the tip.
QString RowsSurface::helpFor(const Hit& hit) const
{
    switch (hit.control) {
    case Control::status:
        return QStringLiteral("Change status");
    case Control::owner:
        return QStringLiteral("Change owner");
    case Control::due:
        return QStringLiteral("Change due date");
    case Control::more:
        return QStringLiteral("Row options");
    case Control::add:
        // A board column's number is also the status of its rows, so column and status share one
        // name.
        return QStringLiteral("New %1 row").arg(RowCells::statusName(hit.column));
    default:
        return {};
    }
}

QString RowsSurface::accessibleLabel(const Hit& hit) const
{
    // Answered before the row check, since a "+" has no row to look up.
    if (hit.control == Control::add)
        return helpFor(hit);
    if (hit.row < 0 || hit.row >= m_rows.size())
        return {};
    const DBRow& row = m_rows[hit.row];
    switch (hit.control) {
    case Control::name:
    case Control::card:
        return row.name.isEmpty() ? QStringLiteral("Untitled") : row.name;
    case Control::status:
        return RowCells::statusAccessibleLabel(row.status);
    case Control::owner:
        return RowCells::ownerAccessibleLabel(row.owner);
    case Control::due:
        return RowCells::dueAccessibleLabel(row.due, m_scope.model->calendar());
    case Control::more:
        return helpFor(hit);
    default:
        return {};
    }
}

// Lists the controls the keyboard can reach, in the order assistive technology sees them, so Tab
// order and reading order agree. Controls with an empty rectangle are left out.
QList<RowsSurface::Hit> RowsSurface::keyboardStops() const
{
    QList<Hit> stops;
    const int count = accessibleCount();
    for (int i = 0; i < count; ++i) {
        const Hit hit = accessibleHit(i);
        // A board card is a drag handle, not a control.
        if (hit.control != Control::none && hit.control != Control::card && !hit.rect.isEmpty())
            stops << hit;
    }
    return stops;
}

// Finds the remembered place among the stops by identity first, so it follows its row when rows
// are reordered. If that control is gone, the old index is used, cut to the list: index 7 with
// five stops left gives 4. Without a remembered index it gives the first stop, and with no stops
// -1.
int RowsSurface::keyboardIndex(const QList<Hit>& stops) const
{
    for (qsizetype i = 0; i < stops.size(); ++i) {
        const Hit& hit = stops[i];
        const QUuid row = hit.row >= 0 && hit.row < m_rows.size() ? m_rows[hit.row].id : QUuid();
        if (hit.control == m_keyboard.control && row == m_keyboard.row
            && (hit.control != Control::add || hit.column == m_keyboard.column))
            return int(i);
    }
    if (stops.isEmpty() || m_keyboard.index < 0)
        return stops.isEmpty() ? -1 : 0;
    return std::min(m_keyboard.index, int(stops.size()) - 1);
}

RowsSurface::Hit RowsSurface::keyboardHit() const
{
    // A row's control is found by its row, without going through every control of every row.
    if (m_keyboard.control != Control::none && m_keyboard.control != Control::add) {
        const int row = indexOf(m_keyboard.row);
        const QRect rect = row >= 0 ? controlRect(m_keyboard.row, m_keyboard.control) : QRect();
        if (!rect.isEmpty())
            return Hit{m_keyboard.control, row, -1, rect};
    }
    // Reached for a "+", for no remembered place, and for a control that is gone, where
    // keyboardIndex() picks the substitute.
    const QList<Hit> stops = keyboardStops();
    const int index = keyboardIndex(stops);
    return index < 0 ? Hit{} : stops[index];
}

void RowsSurface::setKeyboardStop(const Hit& hit)
{
    const QList<Hit> stops = keyboardStops();
    // The index serves only as the fallback for when this control disappears. It is -1 if the hit
    // is not a stop, and keyboardIndex() then falls back to the first one.
    m_keyboard = KeyboardPlace{hit.row >= 0 && hit.row < m_rows.size() ? m_rows[hit.row].id : QUuid(), hit.control,
        hit.control == Control::add ? hit.column : -1, int(stops.indexOf(hit))};
    update();
    announceKeyboard();
}

void RowsSurface::announceKeyboard()
{
    // Without the focus there is no move to report, and without a listening client the search
    // below would be wasted.
    if (!hasFocus() || !QAccessible::isActive())
        return;
    const Hit hit = keyboardHit();
    QAccessibleInterface* surface = QAccessible::queryAccessibleInterface(this);
    if (!surface || hit.control == Control::none)
        return;
    // The drawn controls' count is subtracted from all children to get the offset: 13 children
    // with 12 drawn leave one widget, so drawn control 3 is reported as child 4.
    const int count = accessibleCount();
    // The surface's real children come before its drawn controls.
    const int widgets = surface->childCount() - count;
    for (int i = 0; i < count; ++i) {
        const Hit element = accessibleHit(i);
        // Compared field by field, because keyboardHit() leaves the column at -1 for a row's
        // control and a surface's own hit may carry one.
        if (element.control == hit.control && element.row == hit.row
            && (hit.control != Control::add || element.column == hit.column)) {
            QAccessibleEvent focus(surface, QAccessible::Focus);
            focus.setChild(widgets + i);
            QAccessible::updateAccessibility(&focus);
            return;
        }
    }
}

void RowsSurface::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    const QList<Hit> stops = keyboardStops();
    // Tab enters at the first control and Shift+Tab at the last. For other reasons the place is
    // kept, which is how endEditing() returns the keyboard to the name just edited.
    if (event->reason() == Qt::TabFocusReason && !stops.isEmpty())
        setKeyboardStop(stops.first());
    else if (event->reason() == Qt::BacktabFocusReason && !stops.isEmpty())
        setKeyboardStop(stops.last());
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        m_keyboardMark = true;
    else if (event->reason() == Qt::MouseFocusReason)
        m_keyboardMark = false;
    update();
    announceKeyboard();
}

void RowsSurface::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

bool RowsSurface::focusNextPrevChild(bool next)
{
    // Tab goes from control to control, and out of the surface after the last one.
    if (hasFocus()) {
        const QList<Hit> stops = keyboardStops();
        // Stepping past either end falls through to Qt, which moves on to another widget: with
        // five stops, Tab at index 4 gives 5 and leaves. An empty list gives 0 or -2, and both
        // leave as well.
        const int index = keyboardIndex(stops) + (next ? 1 : -1);
        if (index >= 0 && index < stops.size()) {
            m_keyboardMark = true;
            setKeyboardStop(stops[index]);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void RowsSurface::keyPressEvent(QKeyEvent* event)
{
    const QList<Hit> stops = keyboardStops();
    const int index = keyboardIndex(stops);
    // The keypad flag is dropped so that Enter and the arrows on the keypad work like the others.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // A letter typed on a row's name starts renaming it with that letter, so none is lost (Space
    // still only opens the rename, as on any control).
    if (index >= 0 && stops[index].control == Control::name && event->key() != Qt::Key_Space && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier
        && !event->text().isEmpty() && event->text().at(0).isPrint() && stops[index].row >= 0
        && stops[index].row < m_rows.size()) {
        // Taken before activate(), which may replace the rows and make the index point elsewhere.
        const QUuid rowID = m_rows[stops[index].row].id;
        activate(stops[index]);
        // Setting the editing id runs syncField() at once, so the field normally exists by now. It
        // is focused here rather than by its timer, so the next keys typed reach it too.
        if (m_field && m_field->rowID() == rowID && !m_field->ended()) {
            m_field->setFocus(Qt::OtherFocusReason);
            m_field->insert(event->text());
        }
        return;
    }
    // Shift+F10 is the one combination with a modifier that goes on from here; the rest are left
    // to Qt.
    if (index < 0 || (modifiers != Qt::NoModifier && !(event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)))
        return QWidget::keyPressEvent(event);
    const Hit hit = stops[index];
    // The same control in the row above or below, else the nearest stop that way.
    auto vertical = [&](int step) {
        for (int i = index + step; i >= 0 && i < stops.size(); i += step) {
            if (stops[i].control == hit.control && stops[i].row != hit.row)
                return i;
        }
        // With no such control in that direction the index is unchanged and the keyboard stays
        // where it is. Should each row have five stops in the same order, Down from index 1 would
        // skip to 6.
        return index;
    };
    int to = -1;
    switch (event->key()) {
    case Qt::Key_Left:
        // The arrow keys stop at the first and last control, whereas Tab leaves the surface there.
        to = std::max(index - 1, 0);
        break;
    case Qt::Key_Right:
        to = std::min(index + 1, int(stops.size()) - 1);
        break;
    case Qt::Key_Up:
        to = vertical(-1);
        break;
    case Qt::Key_Down:
        to = vertical(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        m_keyboardMark = true;
        activate(hit);
        return;
    case Qt::Key_Menu:
    case Qt::Key_F10:
        // True for the Menu key alone and for F10 with Shift; plain F10 fails the comparison and
        // goes on to Qt. A "+" without a row has no row menu.
        if ((event->key() == Qt::Key_F10) == (modifiers == Qt::ShiftModifier) && hit.row >= 0 && hit.row < m_rows.size()) {
            popRowMenu(m_rows[hit.row], mapToGlobal(hit.rect.bottomLeft() + QPoint(0, 2)));
            return;
        }
        return QWidget::keyPressEvent(event);
    default:
        return QWidget::keyPressEvent(event);
    }
    // Only the arrow keys get this far, so `to` is a valid index.
    m_keyboardMark = true;
    setKeyboardStop(stops[to]);
}

void RowsSurface::paintKeyboardMark()
{
    if (!hasFocus() || !m_keyboardMark)
        return;
    const Hit hit = keyboardHit();
    if (hit.control == Control::none)
        return;
    QPainter painter(this);
    // The mark reaches 2 points past the control at each side and 1 above and below, so a 40 by 20
    // control gets a 44 by 22 mark.
    paintFocusMark(painter, QRectF(hit.rect).adjusted(-2, -1, 2, 1), 5, appearance());
}

bool RowsSurface::event(QEvent* event)
{
    // The mark goes over whatever the table or the board drew.
    if (event->type() == QEvent::Paint) {
        // The view's own painting has to finish first, both to keep the mark on top and because
        // two painters cannot be active on one widget. The mark is still drawn within the same
        // paint event, as Qt requires.
        const bool done = QWidget::event(event);
        paintKeyboardMark();
        return done;
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Hit hit = hitAt(help->pos());
        const QString text = helpFor(hit);
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this, hit.rect);
        return true;
    }
    return QWidget::event(event);
}

void RowsSurface::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    m_keyboardMark = false;
    // Another button records no control, so its release activates nothing.
    m_pressed = event->button() == Qt::LeftButton ? hitAt(event->position().toPoint()) : Hit{};
    // The keyboard goes on from the control clicked.
    if (m_pressed.control != Control::none && m_pressed.control != Control::card)
        setKeyboardStop(m_pressed);
}

void RowsSurface::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // Emptied before acting, so one press activates at most once even if activate() opens
    // something that brings further mouse events.
    const Hit pressed = std::exchange(m_pressed, Hit{});
    if (event->button() != Qt::LeftButton || pressed.control == Control::none)
        return;
    // A click: released on the control it was pressed on.
    if (hitAt(event->position().toPoint()) == pressed)
        activate(pressed);
}

void RowsSurface::contextMenuEvent(QContextMenuEvent* event)
{
    const Hit hit = hitAt(event->pos());
    // Empty space and a "+" without a row pass the event on; anywhere else on a row or card opens
    // the row's menu at the pointer.
    if (hit.row < 0 || hit.row >= m_rows.size())
        return QWidget::contextMenuEvent(event);
    popRowMenu(m_rows[hit.row], event->globalPos());
}
