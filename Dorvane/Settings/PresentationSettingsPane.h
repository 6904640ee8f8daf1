#pragma once

#include "AppCatalogue.h"

#include <QIcon>
#include <QStringList>
#include <QWidget>

class SettingsSection;
class Prefs;
class QAbstractButton;
class SettingsSwitch;
class QLabel;
class QMenu;
class QPushButton;

// The Presentation pane of the settings window: the switch that lets call apps turn presentation
// mode on, and the list of call apps by desktop entry id. The pane edits its own copy of the list,
// made when it is built, and stores the whole list after every change; the presentation watcher
// reads the stored list each time another application comes to the front.
class PresentationSettingsPane : public QWidget {
    Q_OBJECT
public:
    PresentationSettingsPane(Prefs& prefs, const AppCatalogue& apps, QWidget* parent = nullptr);

    // The pane's copy of the call apps, in the user's order.
    QStringList apps() const { return m_apps; }

    // One call app's row as shown.
    struct Row {
        QString id;
        QLabel* icon = nullptr; // null for an app that is not installed
        QLabel* title = nullptr; // the app's name, or its id in the secondary ink
        QAbstractButton* remove = nullptr;
    };
    QList<Row> rows() const { return m_rows; }
    SettingsSwitch* autoSwitch() const { return m_auto; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* restoreButton() const { return m_restore; }
    // The running applications "Add Running App" offers now: not listed yet, this app left out.
    QList<AppCatalogue::App> candidates() const;

    // Every entry equal to `id` goes.
    void remove(const QString& id);
    void add(const QString& id);
    void restoreDefaults();

    // The icon of an entry's Icon value: a theme name, or a regular file no larger than 4 MiB.
    static QIcon appIcon(const QString& icon);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setApps(const QStringList& apps);
    void buildRows();
    void buildMenu();

    Prefs& m_prefs;
    const AppCatalogue& m_catalogue;
    QStringList m_apps;
    SettingsSwitch* m_auto;
    SettingsSection* m_list;
    QPushButton* m_add;
    QMenu* m_menu;
    QPushButton* m_restore;
    QList<Row> m_rows;
};
