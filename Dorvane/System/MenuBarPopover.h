#pragma once

#include "System/StatusItemController.h"
#include "UI/GlassCardView.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class AppModel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

// The popover's view: a header with the number of stickies, a field that turns a line of shorthand
// into a sticky, a scrolling list (Today, pads, desktop sets) and a column of commands. Ticking a
// Today item, hiding a pad or switching a set leaves the popover open; every command but Quit
// closes it first. Tab and the arrows walk the rows with a visible mark; Space or Return acts. Its lists are rebuilt when the model's change while it shows, else at the next
// showing.
class MenuBarPopover : public GlassCardView {
    Q_OBJECT
public:
    static constexpr int width = 360;
    // The card, and the column inside its padding.
    static constexpr int contentWidth = 320;
    static constexpr int padding = 14;
    static constexpr int innerWidth = contentWidth - 2 * padding;
    static constexpr int marginSide = 20;
    static constexpr int marginTop = 2;
    static constexpr int marginBottom = 30;
    static constexpr qreal radius = 14;
    static constexpr int initialListHeight = 200;

    // `hide` closes the popover; `fit` receives the view's size whenever it changes.
    MenuBarPopover(AppModel& model, const StatusCommands& commands, std::function<void()> hide,
                   std::function<void(QSize)> fit, QWidget* parent = nullptr);

    // max(height of the primary screen's visible frame − 520, 160).
    static int maxListHeight(int visibleHeight);
    int listHeight() const { return m_listHeight; }
    // The height the scroll view has now.
    int scrollHeight() const;

    QLineEdit* field() const { return m_field; }
    QString draft() const;
    // Return in the field.
    void commit();
    // Rebuilds the header, lists and commands from the model now.
    void refresh();

    // Texts as shown, for tests and the screen reader.
    QString countText() const;
    QString todayHeaderText() const;
    // How many rows lie below the cut of the list ("2 more below"); empty when none or all show.
    QString moreText() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildList();
    void rebuildCommands();
    void modelChanged();
    void reportSize();
    // The rows Tab and the arrows walk: the list's, then the commands', in their order.
    QList<QWidget*> walkableRows() const;
    void moveFocus(QWidget* from, int step);
    void updateMore();
    // Closes the popover, then acts.
    std::function<void()> closing(std::function<void()> action);

    AppModel& m_model;
    StatusCommands m_commands;
    std::function<void()> m_hide;
    std::function<void(QSize)> m_fit;
    QWidget* m_card = nullptr;
    class QLabel* m_count = nullptr;
    QLineEdit* m_field = nullptr;
    QScrollArea* m_scroll = nullptr;
    class QLabel* m_more = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QWidget* m_rows = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    int m_listHeight = initialListHeight;
    QSize m_reported;
    bool m_dirty = true;
    QString m_todayHeader;
};
