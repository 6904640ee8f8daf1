#pragma once

#include <QWidget>

class AppModel;
class CanvasHeader;
class CanvasView;

// The whole canvas as the notes window shows it: the header row above the canvas, which counts
// the selected cards and brings hidden ones back.
class CanvasPane : public QWidget {
    Q_OBJECT
public:
    explicit CanvasPane(AppModel& model, QWidget* parent = nullptr);

    CanvasView& view() const { return *m_view; }
    CanvasHeader& header() const { return *m_header; }

private:
    CanvasHeader* m_header;
    CanvasView* m_view;
};
