#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QUuid>
#include <QWidget>

class AppModel;
class DragBarView;
class MenuAnchor;
class Pad;
class PanelUI;
class QLineEdit;
class Sticky;

// A small square symbol button of the name tab, quiet until hovered or filled.
class TabButton : public QAbstractButton {
    Q_OBJECT
public:
    TabButton(const QString& symbol, const QString& help, bool filled, QWidget* parent = nullptr);

    const QString& symbol() const { return m_symbol; }
    bool filled() const { return m_filled; }
    void set(const QString& symbol, const QString& help);
    bool hovering() const { return m_hover; }
    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_symbol;
    bool m_filled;
    bool m_hover = false;
};

// The 28-point strip on top of every pad: the top sheet's colour swatch, the pad's name (renamed
// in place), the sheet count that collapses or expands the pad, and the new-sheet, spread,
// collapse and More buttons. The tab moves the pad window; a double click on the name renames the
// pad, elsewhere it collapses or expands it. It reads the pad from the app model by identifier.
class PadTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 28;

    PadTab(AppModel& model, const QUuid& padID, PanelUI& ui, QWidget* parent = nullptr);

    // Reads the pad and its sheets again.
    void refresh();
    // Ends renaming: stores the typed name (trimmed, "Untitled pad" when blank). Nothing when the
    // pad is not being renamed.
    void commitName();
    // Moving the pad by its tab: marks the pad as dragged and raises it; at every release the
    // window's frame is stored.
    void beginTabDrag();
    void endTabDrag();

    // The parts, for tests and accessibility.
    QLineEdit* nameField() const { return m_field; }
    DragBarView* nameBar() const;
    DragBarView* backgroundBar() const { return m_background; }
    QAbstractButton* countPill() const;
    TabButton* newSheetButton() const { return m_newSheet; }
    TabButton* spreadButton() const { return m_spread; }
    TabButton* collapseButton() const { return m_collapse; }
    MenuAnchor* moreButton() const { return m_more; }
    // The name as shown ("Name this pad" for an empty one).
    QString shownName() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Swatch;
    class NameBar;
    class CountPill;
    Pad* pad() const;
    void renamingChanged();
    void updateButtons();

    QUuid m_padID;
    AppModel& m_model;
    PanelUI& m_ui;
    DragBarView* m_background = nullptr;
    Swatch* m_swatch = nullptr;
    NameBar* m_nameBar = nullptr;
    QLineEdit* m_field = nullptr;
    CountPill* m_pill = nullptr;
    TabButton* m_newSheet = nullptr;
    TabButton* m_spread = nullptr;
    TabButton* m_collapse = nullptr;
    MenuAnchor* m_more = nullptr;
    QString m_name;
    bool m_collapsed = false;
};
