/*
 * Keeps one database block of a note in step with two sources: the note's block, which names the
 * database and the chosen view, and the model, which holds the name and the rows. Actions go out
 * through the document or the database operations, and the widgets follow when setBlock or a model
 * signal reports the change. rebuild replaces the header or the missing label when the database
 * appears, vanishes or is another one; refreshRows swaps the body only when its kind no longer
 * fits, then hands it the rows. m_found records which of the two layouts stands, and m_editing is
 * shared with whichever surface is the body.
 */
#include "Databases/DatabaseBlockView.h"

#include "Databases/BoardView.h"
#include "Databases/LabelButton.h"
#include "Databases/NameFields.h"
#include "Databases/TableView.h"
#include "Model/AppModel.h"
#include "Model/DatabaseOps.h"
#include "Model/ModelServices.h"
#include "Store/Database.h"
#include "Store/ModelContext.h"
#include "Store/UndoManager.h"
#include "UI/ActionItem.h"
#include "UI/StickyMenus.h"
#include "UI/SymbolLabel.h"
#include "UI/ThemedLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Both halves of the switch share this look. It holds the addresses of theme colours, not resolved
// ones, so LabelButton can resolve them at each paint for the appearance then in force.
LabelButton* switchButton(const QString& symbol, const QString& title, QWidget* parent)
{
    LabelButton::Look look;
    look.font = Theme::systemFont(12);
    look.checkedFont = Theme::systemFont(12, QFont::Medium);
    look.ink = &Theme::textSecondary();
    look.checkedInk = &Theme::text();
    look.checkedFill = &Theme::controlFill();
    look.padding = QMargins(10, 3, 10, 3);
    look.radius = 7;
    auto* button = new LabelButton(symbol, title, look, parent);
    button->setCheckable(true);
    return button;
}

} // namespace

DatabaseBlockView::DatabaseBlockView(AppModel& model, EditorDocument& doc, const BlockData& block, QWidget* parent)
    : EmbeddedBlockView(parent), m_model(model), m_doc(doc), m_block(block), m_layout(new QVBoxLayout(this))
{
    setFocusPolicy(Qt::ClickFocus);
    m_layout->setContentsMargins(0, 10, 0, 10);
    m_layout->setSpacing(8);
    connect(&model.context(), &ModelContext::objectChanged, this, [this](PersistentObject* object, int attribute) {
        // While m_found is false there is no header to update. The database is looked up afresh
        // each time, so a change to any other object ends here.
        if (!m_found || object != m_model.database(m_block.databaseID))
            return;
        if (attribute == Database::Attr::name && m_title)
            m_title->refresh();
        else if (attribute == Database::Attr::rowsData)
            refreshRows();
    });
    // A database removed or brought back by undo.
    connect(&model, &AppModel::databasesChanged, this, [this] {
        // Rebuilds only when existence has flipped. With m_found true and the lookup null, the
        // missing label replaces the header; with m_found false and the database back, the header
        // returns. Changes to other databases cost one lookup.
        if (m_found != (m_model.database(m_block.databaseID) != nullptr))
            rebuild();
    });
    rebuild();
}

DatabaseBlockView::~DatabaseBlockView()
{
    // A rename still open ends as its field goes; what it stores is not shown here any more.
    disconnect(&m_model.context(), nullptr, this, nullptr);
    disconnect(&m_model, nullptr, this, nullptr);
    // Child widgets are destroyed by the QWidget base, after this class's members. The surfaces
    // hold a pointer to m_editing, so an open rename has to end here, while m_editing still
    // exists.
    if (m_body)
        m_body->endEditing();
}

EmbeddedBlockView* DatabaseBlockView::make(AppModel& model, EditorDocument& doc, const BlockData& block, QWidget* parent)
{
    return new DatabaseBlockView(model, doc, block, parent);
}

// Any value other than "board", an empty one included, counts as the table.
bool DatabaseBlockView::showsBoard() const
{
    return m_block.databaseView == QStringLiteral("board");
}

// Null both without a body and when the body is the board, which lets refreshRows use it as its
// test of whether the body fits.
TableView* DatabaseBlockView::table() const
{
    return qobject_cast<TableView*>(m_body);
}

BoardView* DatabaseBlockView::board() const
{
    return qobject_cast<BoardView*>(m_body);
}

void DatabaseBlockView::setBlock(const BlockData& block)
{
    // The page may pass the block again unchanged; reading thousands of rows again is not free.
    if (block == m_block)
        return;
    // Compared before m_block is overwritten, and m_block is overwritten before either refresh,
    // since both read it. Going from table to board within one database keeps the header, so a
    // title being typed survives.
    const bool otherDatabase = block.databaseID != m_block.databaseID;
    m_block = block;
    if (otherDatabase)
        rebuild();
    else
        refreshRows();
}

void DatabaseBlockView::clear()
{
    if (m_body)
        m_body->endEditing();
    for (QWidget* widget : std::initializer_list<QWidget*>{m_header, m_body, m_empty, m_missing}) {
        if (!widget)
            continue;
        // Deleted later: the click that got here may still be running in one of them.
        widget->hide();
        widget->deleteLater();
    }
    // The old widgets live on until the event loop deletes them, so the pointers are cleared at
    // once to keep rebuild and the getters from reaching them. The title, the buttons and the
    // count are children of the header and go with it.
    m_header = nullptr;
    m_body = nullptr;
    m_empty = nullptr;
    m_missing = nullptr;
    m_title = nullptr;
    m_tableButton = m_boardButton = m_newButton = m_optionsButton = nullptr;
    m_count = nullptr;
}

void DatabaseBlockView::rebuild()
{
    clear();
    Database* db = m_model.database(m_block.databaseID);
    // Set before refreshRows is called below, which returns early while this is false.
    m_found = db != nullptr;
    if (!db) {
        m_layout->setContentsMargins(0, 8, 0, 8);
        m_missing = new SymbolLabel(QStringLiteral("exclamationmark.triangle"), QStringLiteral("Database missing"),
            Theme::systemFont(13), 1.0, this);
        m_missing->setInk(Theme::textSecondary());
        m_layout->addWidget(m_missing, 0, Qt::AlignLeft);
        return;
    }
    // Puts back the margins that the missing label's layout may have narrowed to 8.
    m_layout->setContentsMargins(0, 10, 0, 10);
    m_header = new QWidget(this);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    m_title = new DBTitle(m_model, *m_block.databaseID, m_header);
    header->addWidget(m_title);
    header->addSpacing(4);
    m_tableButton = switchButton(QStringLiteral("tablecells"), QStringLiteral("Table"), m_header);
    m_boardButton = switchButton(QStringLiteral("rectangle.split.3x1"), QStringLiteral("Board"), m_header);
    // clicked comes from a press, not from setChecked, so refreshRows can set the checked states
    // without calling switchView again.
    connect(m_tableButton, &QAbstractButton::clicked, this, [this] { switchView(false); });
    connect(m_boardButton, &QAbstractButton::clicked, this, [this] { switchView(true); });
    header->addWidget(m_tableButton);
    header->addWidget(m_boardButton);
    header->addStretch(1);
    m_count = new ThemedLabel(&Theme::textSecondary(), m_header);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(Theme::systemFont(11.5));
    header->addWidget(m_count);
    header->addSpacing(2);

    LabelButton::Look newLook;
    newLook.font = Theme::systemFont(12, QFont::Medium);
    newLook.ink = &Theme::accent();
    m_newButton = new LabelButton(QStringLiteral("plus"), QStringLiteral("New"), newLook, m_header);
    m_newButton->setToolTip(QStringLiteral("New row"));
    m_newButton->setAccessibleName(QStringLiteral("New row"));
    connect(m_newButton, &QAbstractButton::clicked, this, &DatabaseBlockView::newRow);
    header->addWidget(m_newButton);

    LabelButton::Look optionsLook;
    optionsLook.font = Theme::systemFont(12, QFont::Medium);
    optionsLook.ink = &Theme::textSecondary();
    optionsLook.fixedSize = QSize(22, 20);
    m_optionsButton = new LabelButton(QStringLiteral("ellipsis"), QString(), optionsLook, m_header);
    m_optionsButton->setToolTip(QStringLiteral("Database options"));
    m_optionsButton->setAccessibleName(QStringLiteral("Database options"));
    // Opens on the press rather than the release. The menu's corner lies 2 pixels under the
    // button's lower left: with the fixed height of 20 that is y = 22 in the button's coordinates.
    connect(m_optionsButton, &QAbstractButton::pressed, this, [this] {
        QMenu* menu = optionsMenu();
        menu->popup(m_optionsButton->mapToGlobal(QPoint(0, m_optionsButton->height() + 2)));
    });
    header->addWidget(m_optionsButton);
    m_layout->addWidget(m_header);
    // Comes last because it writes to the switch buttons and the count, which must exist by then.
    refreshRows();
}

// Builds a new menu for each call. It deletes itself once closed; one that is never shown goes
// with this view, its parent.
QMenu* DatabaseBlockView::optionsMenu()
{
    auto* menu = new AppMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(QStringLiteral("Delete Database"));
    markDestructive(remove, QStringLiteral("trash"));
    // After the menu has closed, and run from the model: removing the block takes this view with it.
    connect(remove, &QAction::triggered, this, [this] {
        // The guarded pointer turns null if the view is destroyed before the timer fires, and the
        // deletion is then dropped.
        QTimer::singleShot(0, &m_model, [view = QPointer<DatabaseBlockView>(this)] {
            if (view)
                view->deleteDatabase();
        });
    });
    return menu;
}

QString DatabaseBlockView::doneCount() const
{
    return m_count ? m_count->text() : QString();
}

// Brings the switch, the count and the body in line with the stored rows. It is called for row
// changes and view changes alike, so it works out afresh which body is wanted.
void DatabaseBlockView::refreshRows()
{
    Database* db = m_model.database(m_block.databaseID);
    if (!db || !m_found)
        return;
    const QList<DBRow> rows = db->rows();
    const bool board = showsBoard();
    m_tableButton->setChecked(!board);
    m_boardButton->setChecked(board);
    // Status 2 is the one RowCells names "Done". Rows with statuses 2, 0 and 2 give "2/3 done",
    // and no rows give "0/0 done".
    const auto done = std::count_if(rows.begin(), rows.end(), [](const DBRow& row) { return row.status == 2; });
    m_count->setText(QStringLiteral("%1/%2 done").arg(done).arg(rows.size()));

    // Only the table gives way to the button; a board without rows stays a board.
    const bool wantsEmpty = !board && rows.isEmpty();
    // A body of the right kind is kept and merely gets new rows. When a table loses its last row,
    // wantsEmpty is true and m_empty is null, so the button is built; when the first row arrives,
    // table() is null and a TableView is built.
    const bool fits = wantsEmpty ? m_empty != nullptr : (board ? this->board() != nullptr : table() != nullptr);
    if (!fits) {
        // The keyboard in the part being replaced stays in the block and goes on to its successor,
        // rather than to whatever follows in the window (where letters would pick a folder).
        QWidget* focused = QApplication::focusWidget();
        // isAncestorOf is false for the widget itself, hence the separate comparisons. This is
        // read before anything moves the focus.
        const bool hadKeyboard = focused
            && ((m_body && (m_body == focused || m_body->isAncestorOf(focused))) || (m_empty && m_empty == focused));
        // Must come before the old part is hidden, because Qt passes the focus on from a widget as
        // it is hidden.
        if (hadKeyboard)
            setFocus(Qt::OtherFocusReason);
        if (m_body)
            m_body->endEditing();
        for (QWidget* old : std::initializer_list<QWidget*>{m_body, m_empty}) {
            if (old) {
                old->hide();
                old->deleteLater();
            }
        }
        m_body = nullptr;
        m_empty = nullptr;
        // Every surface gets the same m_editing, so the row marked for renaming stays marked when
        // one surface replaces another.
        const RowScope scope{&m_model, *m_block.databaseID, &m_editing};
        if (wantsEmpty) {
            LabelButton::Look look;
            look.font = Theme::systemFont(12.5);
            look.ink = &Theme::textSecondary();
            look.padding = QMargins(0, 10, 0, 10);
            look.fullWidth = true;
            m_empty = new LabelButton(QStringLiteral("plus"), QStringLiteral("No rows yet. Add one"), look, this);
            connect(m_empty, &QAbstractButton::clicked, this, &DatabaseBlockView::newRow);
            m_layout->addWidget(m_empty);
        } else if (board) {
            m_body = new BoardView(scope, this);
        } else {
            m_body = new TableView(scope, this);
        }
        if (m_body)
            m_layout->addWidget(m_body);
        if (hadKeyboard) {
            if (m_body)
                m_body->setFocus(Qt::OtherFocusReason);
            else if (m_empty)
                m_empty->setFocus(Qt::TabFocusReason);
        }
    }
    // Runs for a kept body as well as a new one. With the empty button showing, m_body is null and
    // there is nothing to fill.
    if (m_body)
        m_body->setRows(rows);
}

// Adds a row and passes its ID to m_editing, which the surfaces share through their RowScope. If
// the rename then ends with the name still empty, RowNameField has the row removed again.
void DatabaseBlockView::newRow()
{
    Database* db = m_model.database(m_block.databaseID);
    if (!db)
        return;
    const QUuid id = m_model.databaseOps().addRow(*db, 0);
    m_editing.set(id);
}

void DatabaseBlockView::switchView(bool board)
{
    // The buttons show the choice; pressing the one shown changes nothing.
    if (board == showsBoard()) {
        // A checkable button flips itself before clicked arrives, so pressing the shown one has
        // just unchecked it. Both states are set back here.
        m_tableButton->setChecked(!board);
        m_boardButton->setChecked(board);
        return;
    }
    // Looked up by ID at the time of use, since a block's position can change while its ID stays.
    // A block no longer in the note has no index, and nothing happens.
    const std::optional<int> index = m_doc.blockIndex(m_block.id);
    if (!index)
        return;
    // m_block is left alone here: the new choice shows once setBlock brings in the changed block.
    m_doc.setDatabaseView(board ? QStringLiteral("Board View") : QStringLiteral("Table View"), std::nullopt, std::nullopt,
        *index, board ? QStringLiteral("board") : QStringLiteral("table"));
}

void DatabaseBlockView::deleteDatabase()
{
    const std::optional<int> index = m_doc.blockIndex(m_block.id);
    if (!index)
        return;
    // An open rename ends before the undo serial is read below, so a step it records is not taken
    // for the removal's.
    if (m_body)
        m_body->endEditing();
    const Database* db = m_model.database(m_block.databaseID);
    const QString name = db ? db->name() : QString();
    // Everything below runs on copies: removing the block may delete this view.
    AppModel& model = m_model;
    EditorDocument& doc = m_doc;
    UndoManager* undo = model.undoManager();
    const quint64 before = undo ? undo->undoSerial() : 0;
    // The database and its rows stay in the store, so undoing brings the block back whole.
    doc.removeBlock(QStringLiteral("Delete Block"), std::nullopt, std::nullopt, *index);
    const quint64 after = undo ? undo->undoSerial() : 0;
    // The toast's action gets the removal's own undo step. If the serial goes from 41 to 42 it
    // gets 42; if it stays at 41, or there is no undo manager, it gets 0.
    model.showToast(QStringLiteral("\u201C%1\u201D deleted").arg(name), QStringLiteral("Undo"),
        model.undoStepAction(after != before ? after : 0));
}
