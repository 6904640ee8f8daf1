#include "Databases/RowsSurface.h"

#include "Databases/NameFields.h"
#include "Databases/RowCells.h"
#include "Databases/RowMenus.h"
#include "Databases/RowsAccessible.h"
#include "Model/AppModel.h"
#include "Model/DatabaseOps.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

RowsSurface::RowsSurface(const RowScope& scope, QWidget* parent) : QWidget(parent), m_scope(scope)
{
    // A click on the rows takes the keyboard, which ends a rename elsewhere.
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    RowsAccessibility::install();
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
    relayout();
    syncField();
    update();
}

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
    if (RowNameField* field = std::exchange(m_field, nullptr)) {
        field->hide();
        field->commit();
        field->deleteLater();
        update();
    }
}

void RowsSurface::syncField()
{
    const std::optional<QUuid>& editing = m_scope.editing->value();
    // The field of another row, or of a row no longer here, goes, and that ends its rename.
    if (m_field && (editing != m_field->rowID() || indexOf(m_field->rowID()) < 0))
        endEditing();
    if (!editing || m_field)
        return placeField();
    const int index = indexOf(*editing);
    if (index < 0 || controlRect(*editing, Control::name).isEmpty())
        return;
    m_field = new RowNameField(m_scope, m_rows[index], this);
    m_field->setFont(nameFont());
    placeField();
    m_field->show();
    update();
    // Focus once the field is on screen.
    QTimer::singleShot(0, m_field, [field = QPointer<RowNameField>(m_field)] {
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
    relayout();
    placeField();
}

void RowsSurface::activate(const Hit& hit)
{
    if (hit.control == Control::add) {
        if (Database* db = m_scope.database())
            m_scope.editing->set(m_scope.model->databaseOps().addRow(*db, hit.column));
        return;
    }
    if (hit.row < 0 || hit.row >= m_rows.size())
        return;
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
    menu->popup(mapToGlobal(anchor.bottomLeft() + QPoint(0, 2)));
}

void RowsSurface::popRowMenu(const DBRow& row, const QPoint& global)
{
    m_menu = RowMenus::rowMenu(m_scope, row, this);
    m_menu->popup(global);
}

void RowsSurface::popOwnerMenu(const DBRow& row, const QRect& anchor)
{
    const QPointer<RowsSurface> self(this);
    popMenu(RowMenus::ownerMenu(m_scope, row, this,
                [self, id = row.id] {
                    if (!self)
                        return;
                    // The row as stored when the popover opens, under the avatar.
                    const std::optional<DBRow> stored = self->m_scope.storedRow(id);
                    const QRect at = self->controlRect(id, Control::owner);
                    if (stored && !at.isEmpty())
                        self->showPopover(new InitialsPopover(self->m_scope, *stored, self), at);
                }),
        anchor);
}

void RowsSurface::showPopover(RowPopover* popover, const QRect& anchor)
{
    if (m_popover)
        m_popover->close();
    m_popover = popover;
    popover->popUp(this, anchor);
}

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
        return QStringLiteral("New %1 row").arg(RowCells::statusName(hit.column));
    default:
        return {};
    }
}

QString RowsSurface::accessibleLabel(const Hit& hit) const
{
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

bool RowsSurface::event(QEvent* event)
{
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
    m_pressed = event->button() == Qt::LeftButton ? hitAt(event->position().toPoint()) : Hit{};
}

void RowsSurface::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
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
    if (hit.row < 0 || hit.row >= m_rows.size())
        return QWidget::contextMenuEvent(event);
    popRowMenu(m_rows[hit.row], event->globalPos());
}
