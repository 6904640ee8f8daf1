#pragma once

#include "BlockData.h"
#include "Databases/RowEditing.h"
#include "UI/FeatureViews.h"

#include <QPointer>

class AppModel;
class BoardView;
class DBTitle;
class EditorDocument;
class QAbstractButton;
class QLabel;
class SymbolLabel;
class QMenu;
class QVBoxLayout;
class RowsSurface;
class TableView;

// The view of one database block of a note: a header (the database's name, the table/board
// switch, the done count, "New" and the options menu) over the table, the board or, for a table
// without rows, a button that adds the first. The view choice lives in the note's block and
// changes through the note's document; rows and name change through the model. A block whose
// database is gone shows "Database missing".
class DatabaseBlockView : public EmbeddedBlockView {
    Q_OBJECT
public:
    DatabaseBlockView(AppModel& model, EditorDocument& doc, const BlockData& block, QWidget* parent = nullptr);
    ~DatabaseBlockView() override;

    // The maker the note page is handed (a `DatabaseBlockFactory`).
    static EmbeddedBlockView* make(AppModel& model, EditorDocument& doc, const BlockData& block, QWidget* parent);

    void setBlock(const BlockData& block) override;
    const BlockData& block() const { return m_block; }
    RowEditing& editing() { return m_editing; }
    bool showsBoard() const;

    // What the header and the body hold now; null where they show something else.
    DBTitle* title() const { return m_title; }
    TableView* table() const;
    BoardView* board() const;
    QAbstractButton* emptyButton() const { return m_empty; }
    QAbstractButton* tableButton() const { return m_tableButton; }
    QAbstractButton* boardButton() const { return m_boardButton; }
    QAbstractButton* newButton() const { return m_newButton; }
    QAbstractButton* optionsButton() const { return m_optionsButton; }
    SymbolLabel* missingLabel() const { return m_missing; }
    QString doneCount() const;

    // The header's actions.
    void newRow();
    void switchView(bool board);
    void deleteDatabase();
    QMenu* optionsMenu();

private:
    // Builds the header or the missing label, once per database found or lost.
    void rebuild();
    // The body and the counts, from the rows as stored now.
    void refreshRows();
    void clear();

    AppModel& m_model;
    EditorDocument& m_doc;
    BlockData m_block;
    RowEditing m_editing;
    QVBoxLayout* m_layout;
    bool m_found = false;
    DBTitle* m_title = nullptr;
    QAbstractButton* m_tableButton = nullptr;
    QAbstractButton* m_boardButton = nullptr;
    QLabel* m_count = nullptr;
    QAbstractButton* m_newButton = nullptr;
    QAbstractButton* m_optionsButton = nullptr;
    QAbstractButton* m_empty = nullptr;
    RowsSurface* m_body = nullptr;
    SymbolLabel* m_missing = nullptr;
    QWidget* m_header = nullptr;
};
