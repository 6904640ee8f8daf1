#pragma once

#include <QUuid>
#include <QWidget>

#include <functional>

class AppModel;
class EditorDoc;
class HeaderIconButton;
class QMenu;
class QAbstractButton;

// The bar over a note's page: where the note lives and its title, the three insert buttons, the
// pin button, the "More" menu and the share button. A hidden (locked) note keeps only the
// breadcrumb, the pin button and the menu items that show nothing of it. Main thread only.
class NotePageHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 52;

    // `toggleLock` locks the note or removes its lock (asking for the owner); the page's owner gives it.
    NotePageHeader(AppModel& model, EditorDoc& doc, QWidget* parent = nullptr);

    void setLockToggle(std::function<void()> toggle) { m_toggleLock = std::move(toggle); }
    // "Version History…" on the page.
    void setShowHistory(std::function<void()> show) { m_showHistory = std::move(show); }

    // Reads the note again: title, folder, lock and whether a sticky shows it.
    void refresh();

    bool hidden() const { return m_hidden; }
    QString breadcrumbText() const;
    QString breadcrumbAccessibleName() const;
    QWidget* insertGroup() const { return m_insert; }
    QAbstractButton* pinButton() const { return m_pin; }
    QString pinLabel() const;
    HeaderIconButton* moreButton() const { return m_more; }
    HeaderIconButton* shareButton() const { return m_share; }
    // The "More" menu as it would open now; the caller owns it.
    QMenu* buildMoreMenu(QWidget* parent);
    // The share button's Markdown of the note (the live blocks, typing included).
    QString shareText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitPinTitle();
    void share();

    AppModel& m_model;
    EditorDoc& m_doc;
    QUuid m_noteID;
    std::function<void()> m_toggleLock;
    std::function<void()> m_showHistory;
    bool m_hidden = false;
    bool m_onDesk = false;
    QWidget* m_crumb = nullptr;
    QWidget* m_insert = nullptr;
    QAbstractButton* m_pin = nullptr;
    HeaderIconButton* m_more = nullptr;
    HeaderIconButton* m_share = nullptr;
};
