#pragma once

#include "CanvasCamera.h"

#include <QPointF>
#include <QString>
#include <QUuid>
#include <QWidget>

class AppModel;
class QLineEdit;

// The title field of a new note, drawn like a card where the canvas was double-clicked. Return
// or the field losing the focus makes the note, once; Escape closes it without one. A child of
// the canvas area, hidden while no draft is open.
//
// A press in the canvas moves the focus before the canvas sees the press, so a commit on focus
// loss by the mouse waits for the button's release and runs after the canvas has handled it: a
// click on the background or on a card calls `close()` meanwhile and no note is made.
class CanvasDraft : public QWidget {
    Q_OBJECT
public:
    // Width and inset of the field in canvas points, scaled by the zoom.
    static constexpr qreal fieldWidth = 190;
    static constexpr qreal inset = 12;

    CanvasDraft(AppModel& model, QWidget* canvas);
    ~CanvasDraft() override;

    // Opens an empty draft at a point in canvas coordinates and gives it the focus on the next
    // turn of the event loop; an open draft is closed first, without a note.
    void open(QPointF at, const CanvasCamera& camera);
    // Closes the draft without a note.
    void close();
    bool isOpen() const { return m_open; }
    QPointF at() const { return m_at; }
    QString title() const;
    QLineEdit* field() const { return m_field; }

    // Follows the camera: the field sits at `at` × zoom + offset, scaled by the zoom.
    void place(const CanvasCamera& camera);

    // Ends the draft: a title that is not blank once trimmed becomes a new note at `at`, as one
    // "New Note" step. A second call finds no draft and does nothing.
    void commit();
    // Escape: closes without a note.
    void cancel();

Q_SIGNALS:
    // The note the draft made; the canvas selects exactly it.
    void noteMade(const QUuid& note);
    // The draft ended, with or without a note.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void end();
    void commitLater();
    void applyColors();
    // The field's card inside this widget, which is larger by the shadow's margin.
    QRectF cardRect() const;

    AppModel& m_model;
    QLineEdit* m_field;
    bool m_open = false;
    QPointF m_at;
    qreal m_zoom = 1;
    // Counts drafts, so a commit queued for one never lands on the next.
    quint64 m_generation = 0;
    // A focus loss by the mouse: the commit waits for the button's release.
    bool m_awaitingRelease = false;
};
