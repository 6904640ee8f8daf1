#pragma once

#include <QUuid>
#include <QWidget>

#include <optional>

class AppModel;
class DragBarView;
class QVariantAnimation;

// The folded-back bottom-right corner of a stacked pad's top sheet: it shows a sliver of the
// next sheet, grows while the top sheet is hovered, flips the pad when clicked and tears the top
// sheet off when dragged. The pad view places it at the sheet's corner; it sizes itself.
class PadCurl : public QWidget {
    Q_OBJECT
public:
    PadCurl(AppModel& model, const QUuid& padID, QWidget* parent = nullptr);

    // The top sheet and the one under it (none for a one-sheet pad).
    void setSheets(const QUuid& top, const std::optional<QUuid>& next);
    // Whether the top sheet is hovered; the curl grows to match.
    void setHovered(bool hovered);
    bool peeling() const { return m_peeling; }
    // The side it is growing or shrinking to, and the side drawn now.
    double targetSize() const;
    double size() const { return m_size; }
    DragBarView* dragBar() const { return m_drag; }
    // Drawn as nothing while its sheet is dragged out, yet still there for the drag's events.
    void setInvisible(bool invisible);
    // Flips the pad through its window: a click and the accessibility press.
    void flip();

Q_SIGNALS:
    // The side changed; the owner moves the curl to keep its corner.
    void sizeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void resizeTo();

    QUuid m_padID;
    AppModel& m_model;
    QUuid m_top;
    std::optional<QUuid> m_next;
    bool m_hovered = false;
    bool m_peeling = false;
    bool m_invisible = false;
    double m_size = 24;
    DragBarView* m_drag = nullptr;
    QVariantAnimation* m_grow = nullptr;
};
