#pragma once

#include "Stroke.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class EditorDoc;
class InkCanvas;
class InkToolbar;
class GlassSurface;

// A drawing block of a note: an ink canvas 180 high across the column with its tool row in the
// bottom-right corner. The strokes live in the note's drawings by block id; each stroke, erase and
// clearing is one undo step written through the drawing operations, and the canvas follows the
// note's stored drawings (undo and redo included). Drawings that cannot be read are shown as such
// and never drawn over. Main thread only.
class DrawingBlockView : public QWidget {
    Q_OBJECT
public:
    static constexpr int canvasHeight = 180;
    static constexpr int blockPadding = 4;
    static constexpr int blockHeight = canvasHeight + 2 * blockPadding;

    DrawingBlockView(EditorDoc& doc, const QUuid& blockID, QWidget* parent = nullptr);

    void setBlockID(const QUuid& blockID);
    const QUuid& blockID() const { return m_blockID; }
    InkCanvas* canvas() const { return m_canvas; }
    InkToolbar* toolbar() const { return m_toolbar; }
    // Whether the note's stored drawings could be read when last shown.
    bool unreadable() const { return m_unreadable; }
    // "Drawing, N strokes".
    QString accessibleLabel() const;

    // The canvas's and toolbar's handlers.
    void addStroke(const Stroke& stroke);
    void replaceStrokes(const QList<Stroke>& strokes);
    void clear();
    void remove();

    QSize sizeHint() const override { return QSize(400, blockHeight); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return blockHeight; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Reads the note's drawings again when their stored bytes changed.
    void refresh(bool force = false);
    void buildToolbar();
    void place();
    // The canvas and its toolbar draw the default ink as the appearance's paper shows it.
    void followPaper();

    EditorDoc& m_doc;
    QUuid m_blockID;
    InkCanvas* m_canvas = nullptr;
    GlassSurface* m_glass = nullptr;
    InkToolbar* m_toolbar = nullptr;
    std::optional<QByteArray> m_shownData;
    bool m_shownOnce = false;
    bool m_unreadable = false;
    bool m_toolbarCanClear = false;
};
