#pragma once

#include <QUuid>
#include <QWidget>

class AppModel;
class QLabel;
class QPushButton;

// What a note's page shows while the lock hides the note: its title, that it is locked, "Unlock"
// (which asks for the owner) and that the lock does not encrypt. Main thread only.
class LockedNoteView : public QWidget {
    Q_OBJECT
public:
    LockedNoteView(AppModel& model, const QUuid& noteID, QWidget* parent = nullptr);

    // Reads the note's title again.
    void refresh();
    void unlock();
    QLabel* titleLabel() const { return m_title; }
    QPushButton* unlockButton() const { return m_unlock; }

protected:
    // Return is the view's default action, wherever in it the keyboard is.
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppModel& m_model;
    QUuid m_noteID;
    QLabel* m_title = nullptr;
    QPushButton* m_unlock = nullptr;
};
