/*
 * Builds a settings page of shortcut rows in two sections: a fixed one from the command table, and
 * one that is torn down and rebuilt from the model's desktop sets. Both kinds of row come from the
 * same builder, which joins a title, a recorder and a hidden note. The set rows are rebuilt at
 * construction, when the model reports changed sets and when the page is shown, so pointers to
 * their widgets must not be kept across those moments.
 */
#include "Settings/ShortcutSettings.h"

#include "Model/AppModel.h"
#include "Settings/SettingsForm.h"
#include "Settings/ShortcutRecorder.h"
#include "Store/DesktopSet.h"
#include "Store/HotKeyName.h"
#include "UI/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

const QList<ShortcutSettings::Command>& ShortcutSettings::commands()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid and callers can loop over it without a copy.
    static const QList<Command> rows = {
        {QStringLiteral("Quick Capture"), HotKeyName::capture},
        {QStringLiteral("New Sticky"), HotKeyName::newSticky},
        {QStringLiteral("Paste as Sticky"), HotKeyName::pasteAsSticky},
        {QStringLiteral("Hide / Show All"), HotKeyName::toggleHidden},
        {QStringLiteral("Presentation Mode"), HotKeyName::presentation},
        {QStringLiteral("Command Palette"), HotKeyName::palette},
        {QStringLiteral("Focus Alerts (keyboard)"), HotKeyName::alerts},
    };
    return rows;
}

ShortcutSettings::ShortcutSettings(AppModel& model, HotKeys& hotKeys, QSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_hotKeys(hotKeys)
    , m_settings(settings)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);

    SettingsSection* anywhere = form->addSection(tr("Anywhere on your computer"));
    for (const Command& command : commands())
        addRecorderRow(anywhere, command.title, command.name);
    // rebuildSetRows adds its rows to this section, so it must be set before the first rebuild
    // below.
    m_sets = form->addSection(tr("Desktop sets"));
    form->addFootnote(tr("Nothing is set until you choose: click a box and press the keys. Pick ones your other tools "
                         "(your desktop’s own shortcuts, KRunner, Ulauncher) aren’t using — inside Dorvane, Ctrl+K, Ctrl+Shift+N and the "
                         "menu shortcuts always work."));
    rebuildSetRows();
    connect(&m_model, &AppModel::setsChanged, this, &ShortcutSettings::rebuildSetRows);
}

QWidget* ShortcutSettings::addRecorderRow(SettingsSection* section, const QString& title, const QString& name)
{
    // The title, the note and the recorder are all made children of this widget, so deleting the
    // row deletes them too; rebuildSetRows relies on that.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 4, 12, 4);
    line->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* label = new ThemedLabel(title, Theme::systemFont(13), &Theme::text(), row);
    label->setWordWrap(false);
    // setRowTitles looks the label up by this object name, so the two strings must stay equal.
    label->setObjectName(QStringLiteral("rowTitle"));
    auto* note = new ThemedLabel(QString(), SettingsSection::captionFont(), &Theme::red(), row);
    note->setObjectName(QStringLiteral("rowMessage"));
    note->hide();
    texts->addWidget(label);
    texts->addWidget(note);
    line->addLayout(texts, 1);
    // The lookup runs when a title is asked for, not now, so a refusal names a set by its title at
    // that moment.
    auto* recorder = new ShortcutRecorder(m_hotKeys, m_settings, name,
                                          [this](const QString& other) { return titleOf(other); }, row);
    recorder->setAccessibleName(title);
    line->addWidget(recorder, 0, Qt::AlignVCenter);
    // The note is also the context object, so the connection ends when the note goes with its row.
    // An empty message hides it instead of leaving a blank line under the title.
    connect(recorder, &ShortcutRecorder::messageChanged, note, [note](const QString& message) {
        note->setText(message);
        note->setVisible(!message.isEmpty());
    });
    section->addRow(row);
    return row;
}

void ShortcutSettings::rebuildSetRows()
{
    // qDeleteAll frees the widgets but leaves their dangling pointers in the list, hence the clear
    // right after it. The command rows are not in this list and survive.
    qDeleteAll(m_setRows);
    m_setRows.clear();
    const QList<DesktopSet*>& sets = m_model.sets();
    const QStringList& names = HotKeyName::sets();
    // A row belongs to a position, not to a set: the third row's keys apply whichever set is third.
    for (qsizetype i = 0; i < sets.size() && i < names.size(); ++i)
        m_setRows << addRecorderRow(m_sets, sets.at(i)->name(), names.at(i));
}

// Searches the commands, then the set positions, and falls back to the raw name. With two sets,
// the third set name has position 2, which is not below 2, so the name itself comes back.
QString ShortcutSettings::titleOf(const QString& name) const
{
    for (const Command& command : commands()) {
        if (command.name == name)
            return command.title;
    }
    const qsizetype position = HotKeyName::sets().indexOf(name);
    if (position >= 0 && position < m_model.sets().size())
        return m_model.sets().at(position)->name();
    return name;
}

QList<ShortcutRecorder*> ShortcutSettings::recorders() const
{
    // Each name picks its recorder out of the found ones, so a recorder whose name is not in all()
    // is left out.
    QList<ShortcutRecorder*> all;
    const QList<ShortcutRecorder*> found = findChildren<ShortcutRecorder*>();
    // findChildren does not promise row order; order by the names' places in the table.
    for (const QString& name : HotKeyName::all()) {
        for (ShortcutRecorder* recorder : found) {
            if (recorder->name() == name)
                all << recorder;
        }
    }
    return all;
}

// Reads the labels, not the model, so a renamed set appears here only after the rows have been
// rebuilt.
QStringList ShortcutSettings::setRowTitles() const
{
    QStringList titles;
    for (QWidget* row : m_setRows) {
        if (auto* label = row->findChild<QLabel*>(QStringLiteral("rowTitle")))
            titles << label->text();
    }
    return titles;
}

void ShortcutSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A rename made on another tab changes no list; the titles are read again here.
    rebuildSetRows();
}
