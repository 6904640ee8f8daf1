#pragma once

#include "UI/KeyPanel.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <functional>

class AppModel;
class HotKeys;
class PaletteView;

// The search line, the highlighted row, focus requests and the last pointer position the palette
// took note of. Each setter announces a change only when the value differs.
class CommandPaletteState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QString& query() const { return m_query; }
    // Not clamped to the list: a position outside it highlights no row.
    int index() const { return m_index; }
    int focus() const { return m_focus; }
    QPoint pointer() const { return m_pointer; }

    void setQuery(const QString& query);
    void setIndex(int index);
    void setFocus(int focus);
    void setPointer(const QPoint& pointer);

Q_SIGNALS:
    void queryChanged();
    void indexChanged();
    void focusChanged();

private:
    QString m_query;
    int m_index = 0;
    int m_focus = 0;
    QPoint m_pointer;
};

// One row of the palette: a command, a desktop set, the sample restore or a note.
struct PaletteItem {
    QString id;
    QString symbol;
    QString title;
    QString key; // empty: no key caption
    bool isNote = false;
    std::function<void()> run;
};

// A floating search box over whatever the user is doing: one line filters the app's commands,
// its desktop sets and every note; Return runs the highlighted row, and a line that matches
// nothing becomes a sticky through the capture language. Built on first show and kept.
class CommandPalette : public QObject {
    Q_OBJECT
public:
    using State = CommandPaletteState;
    using Item = PaletteItem;

    static constexpr int width = 640;
    static constexpr int initialHeight = 460;

    // What the palette runs that lives above the model; each may be empty, and is then skipped.
    struct Services {
        HotKeys* hotKeys = nullptr;
        std::function<void()> openDayPlan;
        std::function<void()> showCanvas;
        std::function<void()> makeMeetingSticky;
        std::function<void()> eveningSweep;
        std::function<void()> showHelp;
        std::function<void(const QUuid&)> applySet;
        // The notes window's list shows all notes again.
        std::function<void()> showAllNotes;
        // The pointer in Qt's global coordinates; the real cursor when empty.
        std::function<QPoint()> cursor;
        std::function<void()> showAbout;
        // Opens the widget program's gallery.
        std::function<void()> addDesktopWidget;
    };

    explicit CommandPalette(AppModel& model, QObject* parent = nullptr);
    CommandPalette(AppModel& model, Services services, QObject* parent = nullptr);
    ~CommandPalette() override;

    State& state() { return m_state; }
    KeyPanel* panel() const { return m_panel; }
    PaletteView* view() const { return m_view; }
    bool isVisible() const;

    void show();
    void hide();
    // Hides the panel, then runs the item, or without one captures the line as a sticky.
    void run(const Item* item);
    // The whole list for the model as it is now, reduced to what matches the query, in list order.
    QList<Item> items(const QString& query) const;
    // Moves the highlight with wrap-around over a list of `count` rows.
    void moveSelection(int step, int count);
    // The view's measured size: the panel follows it, keeping its top edge.
    void fit(const QSizeF& size);
    // The pointer in Qt's global coordinates.
    QPoint cursor() const;

    // The query as filtering and capturing read it: blanks (space separators and tabs, not line
    // breaks) trimmed at both ends.
    static QString trimmedQuery(const QString& query);
    // Whether an item matches an already trimmed and lower-cased query.
    static bool matches(const Item& item, const QString& lowered);
    // "Drawer" for the Drawer's folder, otherwise the path's levels joined with " › ".
    static QString folderDisplayName(const QString& path);
    // Centred across the visible frame, its top 16 % of the frame's height down.
    static QRect frameFor(const QRect& visibleFrame, const QSize& size);

private:
    void build();
    QString hotKeyText(const QString& name) const;

    AppModel& m_model;
    Services m_services;
    State m_state;
    QPointer<KeyPanel> m_panel;
    PaletteView* m_view = nullptr;
};
