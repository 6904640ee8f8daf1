#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class AppModel;
class HotKeys;
class QSettings;
class SettingsSection;
class ShortcutRecorder;

// The Shortcuts tab: a recorder for each of the app's commands anywhere on the computer, then one
// for each of the first nine desktop sets by position. Recorded keys work at once.
class ShortcutSettings : public QWidget {
    Q_OBJECT
public:
    struct Command {
        QString title;
        QString name;
    };
    // The fixed rows, in their order.
    static const QList<Command>& commands();

    ShortcutSettings(AppModel& model, HotKeys& hotKeys, QSettings& settings, QWidget* parent = nullptr);

    // The recorders in row order: the commands, then the sets.
    QList<ShortcutRecorder*> recorders() const;
    // The titles of the set rows in order.
    QStringList setRowTitles() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* addRecorderRow(SettingsSection* section, const QString& title, const QString& name);
    void rebuildSetRows();
    QString titleOf(const QString& name) const;

    AppModel& m_model;
    HotKeys& m_hotKeys;
    QSettings& m_settings;
    SettingsSection* m_sets = nullptr;
    QList<QWidget*> m_setRows;
};
