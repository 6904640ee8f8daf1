#pragma once

#include "BlockData.h"
#include "UuidKey.h"

#include <QAbstractButton>
#include <QHash>
#include <QUuid>
#include <QWidget>

class AppModel;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class SymbolLabel;
class TodoRow;

// The body of a linked sticky: a live view of the to-dos of one note. Rows tick, edit and add
// to-dos in the note's own blocks through the app model and follow every change of the note,
// wherever it came from. A row's text is the plain form of its block; it is written back when the
// row is left, its window goes or loses the keyboard, the app quits or Return is pressed, and only
// when it differs. A missing note shows that it was
// deleted; a locked note shows only its title and a way to unlock it.
class LinkedBody : public QWidget {
    Q_OBJECT
public:
    enum class State { deleted, locked, live };
    static constexpr int sideInset = 14;

    LinkedBody(AppModel& model, const QUuid& stickyID, QWidget* parent = nullptr);

    State state() const { return m_state; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* deletedLabel() const { return m_deleted; }
    QAbstractButton* unlockButton() const { return m_unlock; }
    QAbstractButton* addButton() const { return m_add; }
    // The visible to-dos' rows, in note order.
    QList<TodoRow*> rows() const;
    TodoRow* row(const QUuid& blockID) const { return m_rows.value(blockID); }
    // Reads the note again.
    void rebuild();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void syncRows(const QList<BlockData>& blocks, const QList<std::pair<int, BlockData>>& visible);
    TodoRow* makeRow(const QUuid& blockID);
    void commit(const QUuid& blockID);
    void addTodo();
    void applyColours();

    QUuid m_id;
    AppModel& m_model;
    State m_state = State::deleted;
    QScrollArea* m_scroll;
    SymbolLabel* m_header;
    QLabel* m_deleted;
    QLabel* m_title;
    QAbstractButton* m_unlock;
    QAbstractButton* m_add;
    QVBoxLayout* m_rowStack;
    UuidHash<TodoRow*> m_rows;
    QList<QUuid> m_order;
    // Each row's block as last read, and the plain text its field was last given from it.
    UuidHash<BlockData> m_blocks;
    UuidHash<QString> m_plain;
    bool m_watchesQuit = false;
};
