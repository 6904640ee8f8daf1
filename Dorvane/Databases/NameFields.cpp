/*
 * Holds the text fields that edit a row's name and a database's name in place, on a common base
 * that strips QLineEdit to its text. Both write through the database operations, but end
 * differently: a RowNameField ends once and lets go of the shared RowEditing, while a DBTitle
 * stays and commits each time it loses focus. Each reads the stored name at the moment of
 * committing, not the one it was opened with.
 */
#include "Databases/NameFields.h"

#include "Model/AppModel.h"
#include "Model/DatabaseOps.h"
#include "UI/Theme.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QKeySequence>

BareLineEdit::BareLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setTextMargins(0, 0, 0, 0);
    applyColours();
}

bool BareLineEdit::event(QEvent* event)
{
    // Leaves Undo and Redo to the app's shortcut instead of the field's own history.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            // QLineEdit would accept this event and so claim the key for itself. Ignoring it and
            // returning true leaves the key to the shortcut.
            event->ignore();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void BareLineEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColours();
}

void BareLineEdit::applyColours()
{
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    QPalette colours = palette();
    const QColor text = Theme::text().resolve(appearance);
    // setPalette sends a PaletteChange, which leads back here through changeEvent. The second pass
    // finds the colours in place and stops, so this test is what ends the loop.
    if (colours.color(QPalette::Base) == QColor(Qt::transparent) && colours.color(QPalette::Text) == text)
        return;
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::PlaceholderText, Theme::placeholderText().resolve(appearance));
    setPalette(colours);
}

RowNameField::RowNameField(const RowScope& scope, const DBRow& row, QWidget* parent)
    : BareLineEdit(parent), m_scope(scope), m_row(row)
{
    setPlaceholderText(QStringLiteral("Untitled"));
    setAccessibleName(QStringLiteral("Row name"));
    setText(row.name);
}

void RowNameField::commit()
{
    if (m_done)
        return;
    if (m_cancelled) {
        cancel();
        return;
    }
    // Set before the release below, which may take the focus from this field and call commit again
    // through focusOutEvent; that second call then returns at once.
    m_done = true;
    const QString draft = text().trimmed();
    const QUuid id = m_row.id;
    const RowScope scope = m_scope;
    // Ending the rename may take this field away; what follows needs only the copies above.
    if (scope.editing)
        scope.editing->release(id);
    Database* db = scope.database();
    // Read after the release, as the row or the whole database may be gone by now, and then there
    // is nothing to store.
    const std::optional<DBRow> stored = scope.storedRow(id);
    if (!db || !stored)
        return;
    // With "Plan" stored, a draft of " Plan " trims to the same name and writes nothing, while an
    // empty draft clears the name. Only a row that was unnamed and stays so is deleted.
    if (draft.isEmpty() && stored->name.isEmpty())
        scope.model->databaseOps().deleteRowIfUnnamed(*db, id);
    else if (draft != stored->name)
        scope.model->databaseOps().setRowName(*db, id, QStringLiteral("Rename Row"), draft);
}

void RowNameField::cancel()
{
    m_cancelled = true;
    if (m_done)
        return;
    // Same order as in commit: the flag first, then the release, then work on copies alone.
    m_done = true;
    const QUuid id = m_row.id;
    const RowScope scope = m_scope;
    if (scope.editing)
        scope.editing->release(id);
    if (Database* db = scope.database())
        scope.model->databaseOps().deleteRowIfUnnamed(*db, id);
}

void RowNameField::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commit();
        return;
    case Qt::Key_Escape:
        cancel();
        return;
    default:
        BareLineEdit::keyPressEvent(event);
    }
}

void RowNameField::focusInEvent(QFocusEvent* event)
{
    BareLineEdit::focusInEvent(event);
    m_hadFocus = true;
}

void RowNameField::focusOutEvent(QFocusEvent* event)
{
    BareLineEdit::focusOutEvent(event);
    // A menu popping up or the window losing the keyboard leaves the rename open.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (m_hadFocus)
        commit();
}

DBTitle::DBTitle(AppModel& model, const QUuid& databaseID, QWidget* parent)
    : BareLineEdit(parent), m_model(model), m_databaseID(databaseID)
{
    setFont(Theme::systemFont(13, QFont::DemiBold));
    setPlaceholderText(QStringLiteral("Untitled"));
    setAccessibleName(QStringLiteral("Database name"));
    setText(storedName());
    // The width follows the text, so the layout has to ask for sizeHint again after each change.
    connect(this, &QLineEdit::textChanged, this, [this] { updateGeometry(); });
}

QString DBTitle::storedName() const
{
    const Database* db = m_model.database(m_databaseID);
    return db ? db->name() : QString();
}

void DBTitle::refresh()
{
    if (!hasFocus() && text() != storedName())
        setText(storedName());
}

QSize DBTitle::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QString shown = text().isEmpty() ? placeholderText() : text();
    // Room for the caret after the last letter.
    const int width = metrics.horizontalAdvance(shown) + 6;
    // Text 50 wide gives 56 with the caret's room; text 10 wide gives 16 and is raised to 24. An
    // empty field is measured by its placeholder.
    return QSize(std::max(width, 24), QLineEdit::sizeHint().height());
}

void DBTitle::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Ending the edit hands the keyboard on to the next control of the block, as Tab would,
    // rather than to nothing.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Nothing is stored here directly: as the focus moves on, focusOutEvent commits the draft.
        focusNextChild();
        return;
    case Qt::Key_Escape:
        // The stored name goes back in before the focus moves, so the commit that follows finds no
        // draft to save.
        setText(storedName());
        focusNextChild();
        return;
    default:
        BareLineEdit::keyPressEvent(event);
    }
}

void DBTitle::focusOutEvent(QFocusEvent* event)
{
    BareLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    commit();
}

void DBTitle::commit()
{
    Database* db = m_model.database(m_databaseID);
    if (!db)
        return;
    // Spaces and tabs only make a blank name; the model trims newlines too.
    const QString draft = text();
    const bool blank = std::all_of(draft.begin(), draft.end(), [](QChar c) { return c.isSpace() && c != u'\n'; });
    if (blank) {
        setText(db->name());
        return;
    }
    m_model.databaseOps().renameDatabase(*db, draft);
    // Read back from the database, so the field shows the name as the model stored it rather than
    // as it was typed.
    setText(db->name());
}
