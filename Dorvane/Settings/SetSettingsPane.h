#pragma once

#include "UuidKey.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <functional>

class AppModel;
class DesktopSet;
class SettingsSection;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;

// The Sets pane of the settings window: the desktop sets in the model's order, each renamed in
// place (written at every keystroke, saved by the model's delayed save), with its Focus, its size
// and, for a set with a member list, a delete button; and the button that saves the current desk
// as a new set. It keeps nothing of its own and follows the model's list.
class SetSettingsPane : public QWidget {
    Q_OBJECT
public:
    // The set operations the pane starts; the model owns them.
    struct Actions {
        std::function<void()> saveCurrentSet;       // saves the desk as "Set <n + 1>" and makes it active
        std::function<void(DesktopSet&)> deleteSet; // one undo step, "Delete Set"
    };

    SetSettingsPane(AppModel& model, Actions actions, QWidget* parent = nullptr);

    // One set's row as shown.
    struct Row {
        QUuid id;
        QLineEdit* name = nullptr;
        QLabel* focus = nullptr; // hidden without a Focus name
        QLabel* size = nullptr;
        QAbstractButton* remove = nullptr; // hidden for a set without a member list
    };
    QList<Row> rows() const;
    QPushButton* saveButton() const { return m_save; }

private:
    void syncRows();
    void refresh(const DesktopSet& set);
    Row makeRow(DesktopSet& set);

    AppModel& m_model;
    Actions m_actions;
    SettingsSection* m_section;
    QPushButton* m_save;
    UuidHash<Row> m_rows;
    UuidHash<QWidget*> m_rowWidgets;
};
