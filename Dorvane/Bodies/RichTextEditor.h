#pragma once

#include "Bodies/RichTextView.h"
#include "When.h"

#include <QBasicTimer>
#include <QColor>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppModel;
class Calendar;
class PanelUI;

// The body of a text sticky: one rich text view holding the sticky's text in its ink colour,
// written back a short pause after the last change and whenever editing ends or the view goes
// away, taking the keyboard when the window asks, and reading the reminder shorthand typed into
// it: a hint for the current line while typing, and the first new line with shorthand applied as
// the sticky's reminder when editing ends. Until the pointer, the keyboard, a drag or a screen
// reader comes (or the text needs a scroll bar), it draws the text itself and holds no view.
class RichTextEditor : public QWidget {
    Q_OBJECT
public:
    static inline const QString placeholderText =
        QStringLiteral("Type here… shorthand works too: “pay rent !! every 1st 9a”");
    // The pause after the last change before the text is written back.
    static constexpr int writeDelayMs = 300;

    RichTextEditor(AppModel& model, const QUuid& stickyID, PanelUI& ui, RichTextView::ActionsMenu actionsMenu,
        QWidget* parent = nullptr);
    ~RichTextEditor() override;

    const QUuid& id() const { return m_id; }
    // Made on first use.
    RichTextView* textView() const;
    bool hasTextView() const { return m_view; }
    bool writePending() const { return m_write.isActive(); }
    // Writes the text into the sticky now, dropping the pending write.
    void commit();
    // Brings the view in line with the sticky: its ink, and its text when changed elsewhere while
    // the view is not being typed in.
    void refresh();
    // The keyboard into the text, the caret at its end.
    void focusText();

    // The time shorthand of a text, tags left out; none without anything a reminder can act on.
    static std::optional<When> shorthandWhen(const QString& text, const QDateTime& now, const Calendar& calendar);
    // The one-line summary of a text's shorthand; none without shorthand.
    static std::optional<QString> shorthandHint(const QString& text, const QDateTime& now, const Calendar& calendar);
    struct ShorthandLine {
        QString rest;
        When when;
        QStringList tags;
    };
    // The text without shorthand and tags, what it asks for and its tags; none without shorthand.
    static std::optional<ShorthandLine> parseShorthandLine(const QString& text, const QDateTime& now,
                                                          const Calendar& calendar);
    // The runs (start, length) to take out of `text` to leave `kept`, for a `kept` that is `text`
    // with characters taken out; none otherwise.
    static std::optional<QList<std::pair<qsizetype, qsizetype>>> removedRuns(const QString& text, const QString& kept);
    // The words after "#" in a text, in order.
    static QStringList tagsOf(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void makeView(bool fresh = false);
    QFont textFont() const;
    QRect textArea() const;
    bool overflowsPaper();
    // Lays the resting text out as the view would; true when it needs more room than there is.
    bool layOutResting();
    // The shared document, holding this editor's text (filled again if another's was in it).
    QTextDocument& restingText();
    void fill(QTextDocument& document) const;
    // Sends `copy` of `original` to the view.
    void forward(QWidget* target, QEvent& copy, QEvent* original);
    void forwardMouse(QMouseEvent* event);
    void load();
    void applyInk(const QColor& ink);
    QColor currentInk() const;
    void edited();
    // The hint for the caret's line as it stands now.
    void readHint();
    void scheduleWrite();
    void beginEditing();
    void endEditing();
    void shorthandPass();
    void setHint(const std::optional<QString>& text);

    QUuid m_id;
    QPointer<AppModel> m_model;
    QPointer<PanelUI> m_ui;
    RichTextView* m_view = nullptr;
    // The view's document; none at rest.
    QTextDocument* m_document = nullptr;
    // At rest: the number of the last load and the plain text it loaded.
    quint64 m_restingLoad = 0;
    QString m_restingPlain;
    RichTextView::ActionsMenu m_actionsMenu;
    // The lines of the text when editing began.
    QSet<QString> m_before;
    bool m_focused = false;
    bool m_editing = false;
    std::optional<QColor> m_lastInk;
    // A bare timer, and quitting watched only once something waits to be written: most editors
    // of a desk are never typed in.
    QBasicTimer m_write;
    // The hint is read once the keys already queued are in, not once per key: the caret's line
    // can be a whole pasted page.
    QBasicTimer m_hint;
    bool m_watchesQuit = false;
    // An event is on its way to the view.
    bool m_forwarding = false;
};
