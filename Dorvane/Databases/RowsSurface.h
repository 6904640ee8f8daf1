#pragma once

#include "Databases/RowEditing.h"
#include "Store/Database.h"
#include "UI/Theme.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QMenu;
class RowNameField;
class RowPopover;

// What the table and the board share: the rows as last read, drawn by the surface itself (a
// database of thousands of rows makes no widget per cell), the row controls' clicks, help tags
// and menus, and the one name field of the row being renamed, laid over that row's name.
class RowsSurface : public QWidget {
    Q_OBJECT
public:
    // The controls a row shows; the board's columns add their "+".
    enum class Control { none, name, status, owner, due, more, add, card };
    struct Hit {
        Control control = Control::none;
        int row = -1;    // index into rows(); -1 for none
        int column = -1; // the board's status column; -1 for none
        QRect rect;

        bool operator==(const Hit&) const = default;
    };

    RowsSurface(const RowScope& scope, QWidget* parent);
    ~RowsSurface() override;

    const QList<DBRow>& rows() const { return m_rows; }
    // The rows as stored now, in stored order.
    void setRows(const QList<DBRow>& rows);
    const RowScope& scope() const { return m_scope; }

    RowNameField* nameField() const { return m_field; }
    // Ends a rename as if its field went away (a commit).
    void endEditing();

    // What a point hits, and the control of a row by id (for tests and accessibility).
    virtual Hit hitAt(const QPoint& point) const = 0;
    virtual QRect controlRect(const QUuid& rowID, Control control) const = 0;
    // Runs what a click on that control does.
    void activate(const Hit& hit);
    // The menu or popover open now, if any.
    QMenu* openMenu() const;
    RowPopover* openPopover() const;
    // The help tag of a control.
    QString helpFor(const Hit& hit) const;
    // The elements assistive technology sees, in reading order, and their labels.
    virtual int accessibleCount() const = 0;
    virtual Hit accessibleHit(int index) const = 0;
    QString accessibleLabel(const Hit& hit) const;

    void popRowMenu(const DBRow& row, const QPoint& global);

    // The control the keyboard is on while the surface has it: Tab and Shift+Tab go through the
    // controls in reading order (then on out of the surface), the arrows move among them, Return
    // or Space does what a click does and the menu key opens the row's menu.
    Hit keyboardHit() const;

protected:
    // The rows changed: lay them out again.
    virtual void relayout() = 0;
    // The font of the name field over that row.
    virtual QFont nameFont() const = 0;

    Theme::Appearance appearance() const { return Theme::appearanceOf(this); }
    bool isEditing(const QUuid& rowID) const;
    int indexOf(const QUuid& rowID) const;

    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    // The control pressed and not yet released.
    Hit m_pressed;

private:
    void syncField();
    void placeField();
    void popMenu(QMenu* menu, const QRect& anchor);
    void popOwnerMenu(const DBRow& row, const QRect& anchor);
    void showPopover(RowPopover* popover, const QRect& anchor);
    // The controls the keyboard stops on, in reading order: every accessible element that acts.
    QList<Hit> keyboardStops() const;
    int keyboardIndex(const QList<Hit>& stops) const;
    void setKeyboardStop(const Hit& hit);
    // Tells assistive technology which control the keyboard is on.
    void announceKeyboard();
    void paintKeyboardMark();

    // Where the keyboard is, by row id so that it stays on its row while rows move; the place in
    // the stops is the fallback when the row went.
    struct KeyboardPlace {
        QUuid row;
        Control control = Control::none;
        int column = -1;
        int index = -1;
    };
    KeyboardPlace m_keyboard;
    // The mark shows while the keyboard moves here, not after a click.
    bool m_keyboardMark = false;

    RowScope m_scope;
    QList<DBRow> m_rows;
    RowNameField* m_field = nullptr;
    QPointer<QMenu> m_menu;
    QPointer<RowPopover> m_popover;
};
