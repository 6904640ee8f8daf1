#pragma once

#include "Identifier.h"
#include "Model/DatabaseOps.h"
#include "UuidKey.h"
#include "Databases/BoardView.h"
#include "Databases/DatabaseBlockView.h"
#include "Databases/NameFields.h"
#include "Databases/TableView.h"
#include "../Editor/EditorFixture.h"
#include "Model/AppModel.h"
#include "NotesHarness.h"
#include "QtPrint.h"
#include "Store/Database.h"
#include "Store/UndoManager.h"
#include "WidgetTestApp.h"

#include <QAbstractButton>

#include <QApplication>
#include <QAccessible>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// The database blocks of one note shown the way the note page shows them: a view per block, told
// when its block changes, gone with its block and made again when undo brings the block back.
class DatabaseBlockHost : public QWidget {
public:
    DatabaseBlockHost(AppModel& model, EditorDoc& doc) : m_model(model), m_doc(doc), m_layout(new QVBoxLayout(this))
    {
        m_layout->setContentsMargins(16, 8, 16, 8);
        m_layout->addStretch(1);
        connect(&doc, &EditorDoc::blocksChanged, this, [this] { sync(); });
        sync();
    }

    void sync()
    {
        UuidHash<DatabaseBlockView*> kept;
        int at = 0;
        for (const BlockData& block : m_doc.blocks()) {
            if (block.kind != BlockKind::database)
                continue;
            DatabaseBlockView* view = m_views.take(block.id);
            if (view) {
                view->setBlock(block);
            } else {
                view = static_cast<DatabaseBlockView*>(DatabaseBlockView::make(m_model, m_doc, block, this));
                m_layout->insertWidget(at, view);
                view->show();
            }
            kept.insert(block.id, view);
            ++at;
        }
        // Gone at once, as a page may do while the view's own action is still running.
        qDeleteAll(m_views);
        m_views = kept;
        m_order.clear();
        for (const BlockData& block : m_doc.blocks()) {
            if (kept.contains(block.id))
                m_order << kept.value(block.id);
        }
    }

    DatabaseBlockView* view(int i = 0) const { return m_order.value(i); }
    int count() const { return int(m_order.size()); }

private:
    AppModel& m_model;
    EditorDoc& m_doc;
    QVBoxLayout* m_layout;
    UuidHash<DatabaseBlockView*> m_views;
    QList<DatabaseBlockView*> m_order;
};

inline DBRow dbRow(const QString& name, int status = 0, const QString& owner = QStringLiteral("ME"))
{
    DBRow row;
    row.id = newIdentifier();
    row.name = name;
    row.status = status;
    row.owner = owner;
    return row;
}

// One note holding database blocks, open in a real editor document, hosted in a shown window.
class DatabaseFixture : public EditorFixture {
protected:
    ~DatabaseFixture() override { host.reset(); }

    Database* addDatabase(const QString& name, const QList<DBRow>& rows)
    {
        Database* made = model.databaseOps().createDatabase(name);
        model.withoutUndo([&] { made->setRows(rows); });
        return made;
    }

    static BlockData databaseBlock(const Database& database, const std::optional<QString>& view = std::nullopt)
    {
        BlockData block = BlockData::make(BlockKind::database);
        block.databaseID = database.uuid();
        block.databaseView = view;
        return block;
    }

    // Opens a note of these blocks in a shown, active window, with an empty undo stack.
    void openHosted(const QList<BlockData>& blocks, QSize size = QSize(760, 420))
    {
        open(blocks);
        host = std::make_unique<DatabaseBlockHost>(model, *doc);
        host->resize(size);
        host->show();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        settle();
    }

    // The database with these rows in one block of a note, shown as `view`.
    DatabaseBlockView* openDatabase(const QList<DBRow>& rows, const std::optional<QString>& view = std::nullopt)
    {
        db = addDatabase(QStringLiteral("Tasks"), rows);
        openHosted({paragraph(QStringLiteral("Intro")), databaseBlock(*db, view)});
        return host ? host->view() : nullptr;
    }

    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QList<DBRow> rows() const { return db->rows(); }

    Database* db = nullptr;
    std::unique_ptr<DatabaseBlockHost> host;
};

// The titles of a menu's entries, "-" for a separator, "*" before a checked one.
inline QStringList menuEntries(const QMenu& menu)
{
    QStringList entries;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            entries << QStringLiteral("-");
        else
            entries << (action->isChecked() ? QStringLiteral("*") : QString()) + action->text();
    }
    return entries;
}

inline QAction* menuAction(const QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}
