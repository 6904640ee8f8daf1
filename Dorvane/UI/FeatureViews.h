#pragma once

#include "BlockData.h"

#include <QWidget>

#include <functional>

class AppModel;
class EditorDocument;
class Note;

// Views one feature shows inside another's window. The app hands each maker to the feature
// that hosts the view, so feature folders stay apart.

// A block the note page shows through a view of another feature (a database block).
class EmbeddedBlockView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // The block as the note holds it now; called when its stored fields change.
    virtual void setBlock(const BlockData& block) = 0;
};

// Makes the view of one database block of the open note's document.
using DatabaseBlockFactory =
    std::function<EmbeddedBlockView*(AppModel& model, EditorDocument& doc, const BlockData& block, QWidget* parent)>;

// Makes the page of one note: its header and block list, owning the note's document while shown.
using NotePageFactory = std::function<QWidget*(AppModel& model, Note& note, QWidget* parent)>;

// Makes the canvas of the notes window.
using CanvasViewFactory = std::function<QWidget*(AppModel& model, QWidget* parent)>;
