/*
 * Shows one row for each desktop set, with its name to edit, its focus, its size and a delete
 * button. When the model's list of sets changes, syncRows drops the rows of sets that are gone,
 * makes the missing ones and puts them all in the model's order; when a single set changes, only
 * refresh runs for its row. Two maps keyed by the set's uuid, one for the row widgets and one for
 * their parts, have to hold the same keys. Edits go straight to the set and schedule a save, while
 * saving a layout and deleting a set are left to the callbacks.
 */
#include "Settings/SetSettingsPane.h"

#include "Settings/SettingsForm.h"

#include "Model/AppModel.h"
#include "Store/DesktopSet.h"
#include "Store/ModelContext.h"
#include "UuidKey.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SetSettingsPane::SetSettingsPane(AppModel& model, Actions actions, QWidget* parent)
    : QWidget(parent), m_model(model), m_actions(std::move(actions))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    outer->addWidget(form);
    m_section = form->addSection();
    m_save = new QPushButton(QStringLiteral("Save Current Layout as Set"));
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_actions.saveCurrentSet)
            m_actions.saveCurrentSet();
    });
    form->addWidget(m_save, Qt::AlignLeft);
    form->addFootnote(
        QStringLiteral("To switch sets from outside Dorvane: give them hot keys in Settings › Shortcuts, or let a "
                       "script, a launcher or your desktop’s own shortcuts run “dorvane --intent”."));

    connect(&m_model, &AppModel::setsChanged, this, &SetSettingsPane::syncRows);
    // A rename or a new member list anywhere in the app shows here at once.
    connect(&m_model.context(), &ModelContext::objectChanged, this, [this](PersistentObject* object, int) {
        // Other kinds of objects are passed over, and so is a set that has no row yet.
        if (const auto* set = dynamic_cast<const DesktopSet*>(object); set && m_rows.contains(set->uuid()))
            refresh(*set);
    });
    syncRows();
}

QList<SetSettingsPane::Row> SetSettingsPane::rows() const
{
    QList<Row> shown;
    // The section knows the order on screen and the maps do not, so each widget is traced back to
    // its set's uuid.
    for (QWidget* widget : m_section->rows())
        shown << m_rows.value(m_rowWidgets.key(widget));
    return shown;
}

// Rows are kept by set, so a row being typed in survives other sets coming and going.
void SetSettingsPane::syncRows()
{
    const QList<DesktopSet*>& sets = m_model.sets();
    UuidSet current;
    for (const DesktopSet* set : sets)
        current.insert(set->uuid());
    for (auto it = m_rowWidgets.begin(); it != m_rowWidgets.end();) {
        if (current.contains(it.key())) {
            ++it;
            continue;
        }
        m_section->removeRow(it.value());
        // The row may be the one whose delete button started this, so it has to last until its
        // click handler has returned.
        it.value()->deleteLater();
        m_rows.remove(it.key());
        // Erasing gives the next position, which is why only a kept row moves the iterator on by
        // itself.
        it = m_rowWidgets.erase(it);
    }
    QList<QWidget*> rows;
    for (DesktopSet* set : sets) {
        // makeRow enters the widget in m_rowWidgets and this line enters its parts in m_rows;
        // refresh looks the row up there and so has to come after.
        if (!m_rowWidgets.contains(set->uuid()))
            m_rows.insert(set->uuid(), makeRow(*set));
        refresh(*set);
        rows << m_rowWidgets.value(set->uuid());
    }
    m_section->setRows(rows);
}

SetSettingsPane::Row SetSettingsPane::makeRow(DesktopSet& set)
{
    QWidget* widget = SettingsSection::makeRow();
    auto* layout = static_cast<QHBoxLayout*>(widget->layout());
    Row row;
    row.id = set.uuid();
    row.name = new QLineEdit(widget);
    row.name->setPlaceholderText(QStringLiteral("Name"));
    row.name->setAccessibleName(QStringLiteral("Name"));
    row.name->setFrame(false);
    row.name->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The handlers keep the uuid, not the set, and search the model at each use, since the row can
    // outlast its set for a moment.
    const QUuid id = set.uuid();
    // textEdited reports typing only, so the setText in refresh does not come back here as a
    // rename.
    connect(row.name, &QLineEdit::textEdited, this, [this, id](const QString& text) {
        for (DesktopSet* each : m_model.sets()) {
            if (each->uuid() == id) {
                each->setName(text);
                m_model.scheduleSave();
                return;
            }
        }
    });
    layout->addWidget(row.name, 1);
    row.focus = SettingsSection::caption({}, widget);
    row.focus->setWordWrap(false);
    layout->addWidget(row.focus);
    row.size = SettingsSection::caption({}, widget);
    row.size->setWordWrap(false);
    layout->addWidget(row.size);
    row.remove = new SymbolButton(QStringLiteral("trash"), Theme::red(), QStringLiteral("Delete"), [this, id] {
        for (DesktopSet* each : m_model.sets()) {
            if (each->uuid() == id && m_actions.deleteSet) {
                // Deleting can change the list being walked, so the loop is left at once.
                m_actions.deleteSet(*each);
                return;
            }
        }
    }, widget);
    layout->addWidget(row.remove);
    m_rowWidgets.insert(id, widget);
    return row;
}

void SetSettingsPane::refresh(const DesktopSet& set)
{
    // A set without a row yields an empty Row, which the next check catches.
    const Row row = m_rows.value(set.uuid());
    if (!row.name)
        return;
    // Setting the same text again would move the caret of a field being typed in.
    if (row.name->text() != set.name())
        row.name->setText(set.name());
    const std::optional<QString> focus = set.focusName();
    row.focus->setText(focus ? QStringLiteral("Focus: ") + *focus : QString());
    row.focus->setVisible(focus.has_value());
    // No member list means the set covers everything, and such a set has no delete button. A list
    // of three shows "3 items", and an empty one shows "0 items" and can still be deleted.
    const std::optional<QList<QUuid>> members = set.members();
    row.size->setText(members ? QString::number(members->size()) + QStringLiteral(" items") : QStringLiteral("Everything"));
    row.remove->setVisible(members.has_value());
}
