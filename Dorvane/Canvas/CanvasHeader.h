#pragma once

#include "Canvas/CanvasZoom.h"
#include "UI/GlassSurface.h"
#include "UI/KeyCaps.h"

#include <QString>

#include <optional>

class AppModel;
class QAbstractButton;
class SymbolLabel;
class ThemedLabel;

// The row above the canvas: its name, the number of selected cards, and a button that brings
// back the cards hidden from the canvas while there are any (the count follows the model).
class CanvasHeader : public ColumnHeader {
    Q_OBJECT
public:
    explicit CanvasHeader(AppModel& model, QWidget* parent = nullptr);

    // The canvas tells it whenever the selection changes; no count is shown for none.
    void setSelectedCount(qsizetype count);

    static QString selectedText(qsizetype count);
    static QString showAllText(qsizetype hidden);

    // For tests and accessibility: the count label and the show-all button.
    ThemedLabel* selectedLabel() const { return m_selected; }
    QAbstractButton* showAllButton() const { return m_showAll; }

private:
    void refreshHidden();

    AppModel& m_model;
    SymbolLabel* m_title;
    ThemedLabel* m_selected;
    QAbstractButton* m_showAll;
};

// The floating zoom strip for the canvas's bottom trailing corner: zoom out, the percentage
// (actual size), zoom in and zoom to fit, also on Ctrl+-, Ctrl+0, Ctrl+= and Ctrl+1 anywhere in
// its window. It only asks; the canvas changes the camera.
class CanvasZoomBar : public GlassSurface {
    Q_OBJECT
public:
    // The distance the canvas keeps between the bar and its corner.
    static constexpr int cornerInset = 12;

    explicit CanvasZoomBar(QWidget* parent = nullptr);

    // The camera's zoom, shown as a whole percentage.
    void setZoom(double zoom);
    QAbstractButton* button(ZoomCommand command) const;

Q_SIGNALS:
    void triggered(ZoomCommand command);

private:
    QAbstractButton* m_buttons[4] = {};
    std::optional<double> m_zoom;
};
