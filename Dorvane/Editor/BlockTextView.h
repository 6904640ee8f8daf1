#pragma once

#include "BlockData.h"
#include "BlockTextStyle.h"

#include <QPointer>
#include <QTextEdit>
#include <QUuid>

#include <optional>

class EditorDoc;
class TypingBatch;
class NotesUI;

// The text view of one text-bearing block of an open note. Its row calls `update` on every
// refresh; the view keeps its caret across new texts, styles the text unless an input method is
// composing, takes focus requests once per tick, and turns keys into the document's operations.
// Positions are UTF-16 offsets into the block's text. Main thread only.
class BlockTextView : public QTextEdit {
    Q_OBJECT
public:
    // The width a block is measured at when its row proposes none, or one too narrow to read.
    static constexpr qreal defaultWidth = 560;
    static constexpr qreal narrowestWidth = 40;

    explicit BlockTextView(QWidget* parent = nullptr);

    void update(EditorDoc& doc, const BlockData& block, const QString& placeholder);
    // Leaves the document: a view on its way out neither writes nor takes focus requests.
    void detach();
    // The size the row gives the view: the proposed width and the text's height at it.
    QSizeF measure(std::optional<qreal> width);

    const QUuid& blockID() const { return m_block.id; }
    // The view's text with every line break as U+000A.
    QString text() const;
    bool slashSuppressed() const { return m_slashSuppressed; }
    bool composing() const;
    const std::optional<BlockTextStyle::Key>& styled() const { return m_styled; }

    QRect caretScreenRect() const;
    bool caretOnEdgeLine(bool first) const;
    // A click on a link value: true when it was a wiki link (opened, or made and opened).
    bool openLink(const QString& href);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

public Q_SLOTS:
    // Format › Bold (2) and Italic (1), as the app's menu asks any text: the marks the block's
    // styling reads, put around the selection or taken away.
    void addFontTrait(int trait);

Q_SIGNALS:
    void heightChanged();
    // A key or a focus request moved the caret; the page keeps its line in view.
    void caretMoved();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    NotesUI* ui() const;
    bool menuOpen() const;
    void closeMenu();
    bool routeKey(QKeyEvent* event);
    bool isUndoKey(const QKeyEvent* event) const;
    void textEdited();
    void style(bool force);
    // The formats alone, when what they depend on changed (or `force`); true when they were set
    // (or, after a `typed` key, found current).
    bool styleDocument(bool force, bool typed = false);
    // The new text put into the document and styled in one pass, without clearing it; false when
    // it could not be styled, and the caller sets it the plain way.
    bool replaceStyledText(const QString& text);
    void setTypingFormat();
    void setTextKeepingCaret(const QString& text);
    // `asked`: the request was just made, not found on an update of the view.
    void takeFocusRequest(bool asked = false);
    void applyFocus(std::optional<int> caret, int tick);
    // The line of the character at `position` as (block number, line number).
    std::pair<int, int> lineAt(int position) const;

    QPointer<EditorDoc> m_doc;
    BlockData m_block;
    QString m_placeholder;
    QString m_text;
    bool m_slashSuppressed = false;
    bool m_settingText = false;
    bool m_retired = false;
    int m_lastFocusTick = -1;
    std::optional<BlockTextStyle::Key> m_styled;
    QString m_pressedHref;
    QMetaObject::Connection m_focusConnection;
    TypingBatch* m_typing = nullptr;
};
