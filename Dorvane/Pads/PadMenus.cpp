/*
 * Describes a pad's menus as plain lists of entries, then turns a list into a QMenu whose actions
 * lead back to run. The list functions read the pad's flags for titles and symbols; build makes an
 * action for an entry and binds it to the model, the command and the pad's identifier. Once an
 * action is chosen, run looks the pad up again and passes the work on to the desk or the model's
 * operation objects.
 */
#include "Pads/PadMenus.h"

#include "Model/AppModel.h"
#include "Model/ConfirmDeleteOps.h"
#include "Model/PadOps.h"
#include "Model/StickyOps.h"
#include "Store/Pad.h"
#include "UI/ActionItem.h"
#include "UI/Icons.h"
#include "UI/StickyMenus.h"
#include "UI/Theme.h"

#include <QMenu>
#include <QPainter>
#include <QPointer>

namespace PadMenus {
namespace {

// Both menus take their wording from here. A title must not be empty, since an empty title marks a
// separator.
const QString renameTitle = QStringLiteral("Rename…");
const QString newSheetTitle = QStringLiteral("New Sheet on Top");
const QString hideTitle = QStringLiteral("Hide Pad");
const QString noteTitle = QStringLiteral("Open as Note");
const QString unstackTitle = QStringLiteral("Unstack into Stickies");
const QString deleteTitle = QStringLiteral("Delete Pad and Sheets");

QString spreadTitle(const Pad& pad)
{
    return pad.spread() ? QStringLiteral("Stack Sheets") : QStringLiteral("Spread Out");
}

QString layerTitle(const Pad& pad)
{
    return pad.isFloat() ? QStringLiteral("Stay on Desktop Layer") : QStringLiteral("Float Above Windows");
}

// A destructive entry's symbol in red: Qt menus have no destructive role of their own.
QIcon destructiveIcon(const QString& symbol)
{
    QPixmap pixmap(QSize(32, 32));
    // A new pixmap starts with undefined pixels, so it is cleared before the symbol is painted
    // over it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    Icons::paint(painter, QRectF(0, 0, 32, 32), symbol, 24, Theme::red().resolve(Theme::Appearance::light));
    // Painting has to end before the icon takes the pixmap, as a pixmap should not be copied while
    // a painter is active on it.
    painter.end();
    return QIcon(pixmap);
}

QMenu* build(AppModel& model, const QString& title, const QList<Entry>& entries, const QUuid& padID, QWidget* parent)
{
    QList<QAction*> items;
    for (const Entry& entry : entries) {
        if (entry.separator()) {
            // A null holds the separator's place in the order; the loop that sets the parents has
            // to skip it.
            items.append(nullptr);
            continue;
        }
        // Chosen later, an entry does nothing once the model is gone.
        auto* item = new ActionItem(menuTitle(entry.title),
            [model = QPointer<AppModel>(&model), command = entry.command, padID] {
                if (model)
                    run(*model, command, padID);
            });
        item->setIcon(entry.destructive ? destructiveIcon(entry.symbol) : symbolIcon(entry.symbol));
        item->setProperty("destructive", entry.destructive);
        items.append(item);
    }
    QMenu* menu = menuWithItems(title, items, parent);
    // The actions were made without a parent, and a QMenu does not own actions merely added to it.
    // As its children they are deleted along with the menu.
    for (QAction* action : std::as_const(items)) {
        if (action)
            action->setParent(menu);
    }
    return menu;
}

} // namespace

QList<Entry> contextMenuItems(const Pad& pad)
{
    return {
        {renameTitle, QStringLiteral("pencil"), Command::rename},
        {newSheetTitle, QStringLiteral("plus"), Command::newSheet},
        {spreadTitle(pad), QStringLiteral("square.grid.2x2"), Command::spread},
        {layerTitle(pad), QStringLiteral("pin"), Command::layer},
        {hideTitle, QStringLiteral("eye.slash"), Command::hide},
        {},
        {noteTitle, QStringLiteral("doc.text"), Command::openAsNote},
        {unstackTitle, QStringLiteral("rectangle.3.group"), Command::unstack},
        {deleteTitle, QStringLiteral("trash"), Command::remove, true},
    };
}

// Unlike the context menu, this one offers collapse, and its symbols follow the flags together
// with the titles: a floating pad gets pin.slash, one on the desktop layer gets pin.
QList<Entry> moreMenuItems(const Pad& pad)
{
    return {
        {renameTitle, QStringLiteral("pencil"), Command::rename},
        {newSheetTitle, QStringLiteral("plus"), Command::newSheet},
        {pad.collapsed() ? QStringLiteral("Expand Pad") : QStringLiteral("Collapse to Name"),
            pad.collapsed() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.up"), Command::collapse},
        {spreadTitle(pad), pad.spread() ? QStringLiteral("square.stack") : QStringLiteral("square.grid.2x2"), Command::spread},
        {layerTitle(pad), pad.isFloat() ? QStringLiteral("pin.slash") : QStringLiteral("pin"), Command::layer},
        {hideTitle, QStringLiteral("eye.slash"), Command::hide},
        {},
        {noteTitle, QStringLiteral("doc.text"), Command::openAsNote},
        {unstackTitle, QStringLiteral("rectangle.3.group"), Command::unstack},
        {deleteTitle, QStringLiteral("trash"), Command::remove},
    };
}

// The identifier is resolved at the moment of the choice, so a pad deleted while the menu was open
// gives null and nothing happens. The toggles negate the flag as it stands now, not as it stood
// when the title was written.
void run(AppModel& model, Command command, const QUuid& padID)
{
    Pad* pad = model.pad(padID);
    if (!pad)
        return;
    // There is no default case, so a compiler that checks enum switches can report a command added
    // without a branch.
    switch (command) {
    case Command::rename:
        // Renaming goes through the desk, which may be absent; the command then has no effect.
        if (DeskService* desk = model.desk())
            desk->startRenamingPad(padID);
        break;
    case Command::newSheet:
        model.stickyOps().addSheet(*pad);
        break;
    case Command::collapse:
        model.padOps().setPadCollapsed(*pad, !pad->collapsed());
        break;
    case Command::spread:
        model.padOps().setPadSpread(*pad, !pad->spread());
        break;
    case Command::layer:
        model.padOps().togglePadLayer(*pad);
        break;
    case Command::hide:
        model.padOps().setPadHidden(*pad, true);
        break;
    case Command::openAsNote:
        model.padOps().openPadAsNote(*pad);
        break;
    case Command::unstack:
        model.padOps().unstackPad(*pad);
        break;
    case Command::remove:
        model.confirmDeleteOps().confirmDeletePad(*pad);
        break;
    }
}

// The pad is read while the entries are built and its identifier is copied into the actions, so
// the reference need not outlive this call.
QMenu* contextMenu(AppModel& model, const Pad& pad, QWidget* parent)
{
    return build(model, QString(), contextMenuItems(pad), pad.uuid(), parent);
}

QMenu* moreMenu(AppModel& model, const Pad& pad, QWidget* parent)
{
    return build(model, QStringLiteral("Pad"), moreMenuItems(pad), pad.uuid(), parent);
}

} // namespace PadMenus
