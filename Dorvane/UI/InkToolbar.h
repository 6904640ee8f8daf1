#pragma once

#include "Model/InkRenderer.h"
#include "Model/InkTool.h"
#include "UI/Theme.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
#include <QMenu>
class QTimer;

// A small drawn button of the ink tool row: it paints through a callback, carries an accessibility
// value, a selected state and optionally one extra named action, and may open a menu (on press, or
// after a press is held when it also has a click action).
class InkButton : public QAbstractButton {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QRectF&, const InkButton&)>;

    InkButton(QSize size, Painter painter, QWidget* parent = nullptr);

    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    QString accessibleValue() const { return m_value; }
    void setAccessibleValue(const QString& value) { m_value = value; }
    // One named action besides pressing, for assistive tools.
    QString extraActionName() const { return m_extraName; }
    void setExtraAction(const QString& name, std::function<void()> action);
    void runExtraAction();

    // The menu a press opens; with `onHold` a click still clicks and only a held press opens it.
    void setMenuBuilder(std::function<QMenu*(QWidget*)> build, bool onHold);
    // The menu shown last (tests read it), null once it closed.
    QMenu* shownMenu() const { return m_menu; }
    void openMenu();

    static constexpr int holdMs = 450;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSize m_size;
    Painter m_painter;
    bool m_selected = false;
    QString m_value;
    QString m_extraName;
    std::function<void()> m_extraAction;
    std::function<QMenu*(QWidget*)> m_buildMenu;
    bool m_menuOnHold = false;
    QTimer* m_hold = nullptr;
    bool m_held = false;
    QPointer<QMenu> m_menu;
};

// The colour button: a colour wheel that opens a grid of the twelve named inks below it.
class InkPalette : public InkButton {
    Q_OBJECT
public:
    explicit InkPalette(QWidget* parent = nullptr);

    quint32 ink = 0x2E2050;
    InkRenderer::Paper paper = InkRenderer::Paper::light;
    bool picking = true;
    bool showsInk = false;
    QColor tint;
    std::function<void(quint32)> pick;

    // The ink is none of the four quick swatches.
    bool isCustom() const;
    // The wheel shows the current ink in its middle.
    bool showsDot() const { return showsInk || isCustom(); }
    bool ringed() const { return picking && showsDot(); }
    void refresh();

    // The open grid, or null.
    QWidget* grid() const { return m_grid; }
    void setOpen(bool open);
    bool isOpen() const { return m_grid && m_grid->isVisible(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_grid;
};

// The row of ink controls that goes with an ink canvas: quick swatches (when there is room), the
// colour button, the highlighter, the eraser with its kind, the size, "Clear" and "Remove Drawing".
// It reads and writes only the tool it is bound to and calls the host for the rest.
class InkToolbar : public QWidget {
    Q_OBJECT
public:
    struct Host {
        std::function<InkTool()> tool;
        std::function<void(const InkTool&)> setTool;
        std::function<void(quint32)> setInk;
        Theme::DynamicColor tint;
        bool canClear = false;
        std::function<void()> remove; // "Remove Drawing" shows only with one
        std::function<void()> clear;
    };

    explicit InkToolbar(Host host, QWidget* parent = nullptr);

    // The host's ink colour; the tool is read again from the binding.
    void setInk(quint32 ink);
    // The paper's ink for the controls themselves, when the sticky is recoloured.
    void setTint(const Theme::DynamicColor& tint);
    // Swatches show each ink as the paper under the strokes draws it.
    void setPaper(InkRenderer::Paper paper);
    void refresh();

    // The four swatches fit in the width the row has.
    bool isWide() const { return m_wide; }
    int wideWidth() const;
    int compactWidth() const;

    void pickInk(quint32 ink);
    void toggleHighlighter();
    void toggleEraser();
    void setEraseWhole(bool whole);
    void setSize(InkTool::Size size);

    const QList<InkButton*>& swatchButtons() const { return m_swatches; }
    InkPalette* palette() const { return m_palette; }
    InkButton* highlighterButton() const { return m_highlighter; }
    InkButton* eraserButton() const { return m_eraser; }
    InkButton* sizeButton() const { return m_size; }
    InkButton* clearButton() const { return m_clear; }
    InkButton* removeButton() const { return m_remove; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int spacing = 5;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    InkTool tool() const { return m_host.tool ? m_host.tool() : InkTool{}; }
    void setTool(const InkTool& tool);
    void setWide(bool wide);
    QColor tintColor() const;

    Host m_host;
    quint32 m_ink = 0x2E2050;
    InkRenderer::Paper m_paper = InkRenderer::Paper::light;
    bool m_wide = true;
    QHBoxLayout* m_row = nullptr;
    QList<InkButton*> m_swatches;
    InkPalette* m_palette = nullptr;
    InkButton* m_highlighter = nullptr;
    InkButton* m_eraser = nullptr;
    InkButton* m_size = nullptr;
    InkButton* m_clear = nullptr;
    InkButton* m_remove = nullptr;
};
