#pragma once

#include "UuidKey.h"

#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class AppModel;
class CheckCircle;
class ProgressRing;
class QLabel;
class QVBoxLayout;
class WidgetHeader;
class WidgetText;

// The Today card's content: the Today list with its count and ring, a tick circle per line,
// "Remove" in a line's context menu, and a field to add a line. It changes the list only through
// the model.
class TodayWidget : public QWidget {
    Q_OBJECT
public:
    explicit TodayWidget(AppModel& model, QWidget* parent = nullptr);

    bool adding() const { return m_adding; }
    QString draft() const;
    void setDraft(const QString& text);
    // Opens the add field and puts the caret in it.
    void startAdding();
    // Closes the field, adding the draft when it has text.
    void commit();
    // Closes the field and drops the draft.
    void cancel();

    // "<done> of <total>".
    QString countText() const;
    double progress() const;
    QLineEdit* field() const { return m_field; }
    QWidget* addButton() const { return m_addButton; }
    // The row of a line, by the line's uuid.
    QWidget* row(const QUuid& id) const { return m_rows.value(id); }
    CheckCircle* circle(const QUuid& id) const;
    WidgetText* rowText(const QUuid& id) const;
    // The row's context menu's only item.
    void removeLine(const QUuid& id);

private:
    void rebuild();
    void showAddArea();

    AppModel& m_model;
    WidgetHeader* m_header = nullptr;
    QLabel* m_count = nullptr;
    ProgressRing* m_ring = nullptr;
    QWidget* m_rowsBox = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    UuidHash<QWidget*> m_rows;
    QWidget* m_addButton = nullptr;
    QWidget* m_fieldBox = nullptr;
    QLineEdit* m_field = nullptr;
    bool m_adding = false;
    bool m_rebuildPending = false;
};
