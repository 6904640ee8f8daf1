#pragma once

#include "SlashMenu.h"
#include "SlashMenuPresenter.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class EditorDoc;
class MenuRow;
class NotesUI;
class QScrollArea;
class QVBoxLayout;

// The floating "/" menu beside the caret. It never takes the keyboard: the block's text view keeps
// typing into the query and moves the highlight. Shown, it rides on the window that was active as a
// tool window of it; it hides while the app is inactive and comes back with it. Main thread only.
class SlashMenuPanel : public QWidget, public SlashMenuPresenter {
    Q_OBJECT
public:
    static constexpr int panelWidth = 282;
    static constexpr int cardWidth = 250;
    static constexpr int margin = 16; // clear space around the card for its shadow
    static constexpr int rowHeight = 24;
    static constexpr int fixedHeight = 44; // header and paddings
    static constexpr qreal heightCap = 0.6; // of the caret screen's available height
    static constexpr int lead = 10;         // the card starts this far left of the caret
    static constexpr int gap = 6;           // between the caret and the card

    // The window's frame for `count` rows beside `caret`, on a screen whose available area is
    // `visible` (global coordinates, y down): below the caret, above it when there is no room
    // below, moved left to keep the card's right edge on the screen. `around` is the clear space
    // around the card: `margin` where a compositor shows it, else none.
    static QRect frameFor(const QRect& caret, const QRect& visible, int count, int around = margin);
    // The clear space around the card in this run's windows.
    static int clearMargin();

    // Becomes the shared panel until it goes.
    SlashMenuPanel();
    ~SlashMenuPanel() override;

    void show(EditorDoc& document, const QRect& caret) override;
    void hide() override;

    EditorDoc* document() const { return m_doc; }
    // The rows on show, in order.
    const QList<MenuRow*>& rows() const { return m_rows; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUI(NotesUI* ui);
    void fill();
    void select();
    void appStateChanged(Qt::ApplicationState state);

    QPointer<EditorDoc> m_doc;
    QPointer<NotesUI> m_ui;
    QRect m_caret;
    // Where the pointer was when the highlight last followed it, or when the menu opened.
    QPoint m_pointer;
    QString m_query;
    bool m_filled = false;
    QWidget* m_card = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QList<MenuRow*> m_rows;
};
