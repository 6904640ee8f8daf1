#pragma once

#include <QUuid>
#include <QWidget>

class AppModel;
class InkCanvas;
class QLineEdit;

// The body of a sketch sticky: its title over an ink canvas of its strokes. Every finished stroke
// and every erase is written back as one undo step; a mode picked by key goes to the sticky's tool.
class SketchBody : public QWidget {
    Q_OBJECT
public:
    SketchBody(AppModel& model, const QUuid& stickyID, QWidget* parent = nullptr);

    InkCanvas* canvas() const { return m_canvas; }
    QLineEdit* title() const { return m_title; }
    // Reads the sticky again: strokes, ink, title (unless being typed) and colours.
    void refresh();

    // "Sketch, 3 strokes"
    static QString accessibleLabel(qsizetype strokes);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshTool();
    void applyColours();

    QUuid m_id;
    AppModel& m_model;
    QLineEdit* m_title = nullptr;
    InkCanvas* m_canvas = nullptr;
};
