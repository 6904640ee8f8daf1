#pragma once

#include "Databases/RowEditing.h"
#include "Store/Database.h"

#include <QLineEdit>
#include <QPointer>

// A one-line field that is only its text: no frame, no background, plain text, and no history of
// its own, so Undo and Redo reach the app's steps.
class BareLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit BareLineEdit(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColours();
};

// A row's name while it is renamed in place. One rename ends once, whichever comes first of
// Return, Escape, the loss of focus and the field going away (`commit`, called by its owner); the
// others then do nothing. An unnamed row left empty is removed again.
class RowNameField : public BareLineEdit {
    Q_OBJECT
public:
    RowNameField(const RowScope& scope, const DBRow& row, QWidget* parent = nullptr);

    const QUuid& rowID() const { return m_row.id; }
    bool ended() const { return m_done; }
    // Stores the trimmed text when it differs from the name; an unnamed row left empty goes.
    void commit();
    // Keeps the stored name; an unnamed row goes.
    void cancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void discardIfUnnamed();

    RowScope m_scope;
    DBRow m_row;
    bool m_cancelled = false;
    bool m_done = false;
    bool m_hadFocus = false;
};

// The database's name in the block's header, edited where it stands; it grows with its text.
// Losing focus stores the draft (the model trims it and records only a real change); a blank
// draft or Escape shows the stored name again. While focused it keeps what is typed.
class DBTitle : public BareLineEdit {
    Q_OBJECT
public:
    DBTitle(AppModel& model, const QUuid& databaseID, QWidget* parent = nullptr);

    // The stored name changed: shown unless the field is being edited.
    void refresh();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString storedName() const;
    void commit();

    AppModel& m_model;
    QUuid m_databaseID;
};
