#pragma once

#include "EditorFixture.h"
#include "WidgetTestApp.h"

#include "Editor/BlockTextView.h"

#include <QHash>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

// The note's text blocks in one window, one view per block, refreshed from the document the way
// the note page's rows refresh them.
class BlockTextFixture : public EditorFixture {
protected:
    EditorDoc& openShown(const QList<BlockData>& blocks)
    {
        EditorDoc& opened = open(blocks);
        page.resize(600, 400);
        new QVBoxLayout(&page);
        QObject::connect(&opened, &EditorDoc::blocksChanged, &page, [this] { refresh(); });
        refresh();
        page.show();
        page.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
        return opened;
    }

    void refresh()
    {
        for (const BlockData& block : doc->blocks()) {
            BlockTextView*& view = views[block.id];
            if (!view) {
                view = new BlockTextView(&page);
                page.layout()->addWidget(view);
                view->show();
            }
            view->update(*doc, block, QStringLiteral("Type / for blocks"));
        }
    }

    BlockTextView& view(int index) { return *views.value(id(index)); }
    // A view with the keyboard and the caret at `caret`.
    BlockTextView& focused(int index, int caret, int selection = 0)
    {
        BlockTextView& v = view(index);
        v.setFocus();
        QTextCursor cursor = v.textCursor();
        cursor.setPosition(caret);
        cursor.setPosition(caret + selection, QTextCursor::KeepAnchor);
        v.setTextCursor(cursor);
        return v;
    }
    // Lets a focus request's deferred application run.
    static void settle() { QCoreApplication::processEvents(); }

    QWidget page;
    QHash<QUuid, BlockTextView*> views;
};
