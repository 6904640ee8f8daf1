#pragma once

#include "CheckItem.h"
#include "UuidKey.h"

#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppModel;
class PanelUI;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class SymbolLabel;
class TodoRow;

// The body of a checklist sticky: an optional meeting caption, the list's title, and one row per
// item, edited from the keyboard. Return adds an item below, Tab and Shift+Tab change its level,
// Backspace in an empty row removes it, and reminder shorthand typed into a row becomes the
// sticky's reminder when the row is left or Return is pressed. Each of these is one undo step of
// its own; typing into a row or the title writes the sticky without one. Rows follow the sticky's
// items by id, so a row keeps its focus and caret while others come and go.
class ChecklistBody : public QWidget {
    Q_OBJECT
public:
    static constexpr int sideInset = 14;

    ChecklistBody(AppModel& model, const QUuid& stickyID, PanelUI& ui, QWidget* parent = nullptr);
    ~ChecklistBody() override;

    QLineEdit* title() const { return m_title; }
    SymbolLabel* meetLabel() const { return m_meet; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The rows in list order.
    QList<TodoRow*> rows() const;
    TodoRow* row(const QUuid& id) const { return m_rows.value(id); }
    const std::optional<QUuid>& focused() const { return m_focused; }
    // The keyboard into that row, the caret at its end.
    void focusRow(const QUuid& id);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The rows follow the sticky's items: changed rows are updated, new ones made, gone ones removed.
    void sync();
    void syncTitle();
    TodoRow* makeRow(const CheckItem& item);
    void applyColours();

    void rowEdited(const QUuid& id, const QString& text);
    void rowSubmitted(const QUuid& id);
    void rowIndent(const QUuid& id, int delta);
    void rowFocusLeft(const QUuid& id);
    void emptyRowBackspace(const QUuid& stickyID);
    void shorthandPass(const QUuid& id);
    void focusLastRow();
    void setHint(const std::optional<QString>& text);

    QUuid m_id;
    AppModel& m_model;
    QPointer<PanelUI> m_ui;
    QScrollArea* m_scroll;
    SymbolLabel* m_meet;
    QLineEdit* m_title;
    QVBoxLayout* m_rowStack;
    UuidHash<TodoRow*> m_rows;
    QList<QUuid> m_order;
    // What each row shows, to touch only the rows that changed.
    UuidHash<CheckItem> m_shown;
    UuidHash<std::optional<QString>> m_progress;
    std::optional<QUuid> m_focused;
    // Set while the body writes a keystroke: its own write needs no sync.
    bool m_writing = false;
};
