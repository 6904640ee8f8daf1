#pragma once

#include <QColor>
#include <QTextEdit>

#include <array>
#include <memory>

class QTextDocument;
class TypingBatch;

// How a finished row's text shows: struck through while the row is done and not being edited. The
// field itself is then drawn almost invisibly (it keeps its place, its size, its clicks and its
// caret) and a struck-through copy of the same text lies over it, taking no clicks; clicking into
// the row shows the editable text again.
struct StrikeWhenDone {
    static constexpr qreal fieldOpacity = 0.011;

    static bool struck(bool done, bool editing) { return done && !editing; }
};

// A text edit that is only its text: plain, no frame, scroll bars, background, margins or history of
// its own (the app's Undo and Redo pass through it); Tab stays in it.
void makeBareTextEdit(QTextEdit& edit);

// The text of one to-do row: plain text in one paragraph that wraps and grows downward, with no
// frame, scroll bars or history of its own (the app's Undo and Redo pass through it). Return
// submits, Tab and Shift+Tab ask for a level change (the keyboard stays in the row), pasted line
// breaks become spaces.
class RowTextField : public QTextEdit {
    Q_OBJECT
public:
    explicit RowTextField(QWidget* parent = nullptr);
    ~RowTextField() override;

    QString text() const { return toPlainText(); }
    // Shows the text without announcing an edit; a focused field keeps its caret where it can.
    void setText(const QString& text);
    // The text's colour and opacity (a done row is drawn at half).
    void setInk(const QColor& ink, qreal opacity = 1);
    void setDone(bool done);
    bool done() const { return m_done; }
    bool struck() const { return StrikeWhenDone::struck(m_done, hasFocus()); }
    // The field's height at a width: its wrapped lines. The text keeps its layout on screen.
    int heightFor(int width);
    // The first line's baseline from the field's top.
    int firstBaseline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user changed the text.
    void edited(const QString& text);
    void submitted();
    // +1 for Tab, -1 for Shift+Tab.
    void indentRequested(int delta);
    void focusEntered();
    // The keyboard went to another view (not to a menu, not with the window).
    void focusLeft();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void applyColours();
    void contentsChanged();
    void forgetHeights();
    qreal measuredHeight(int width) const;

    QColor m_ink = Qt::black;
    qreal m_opacity = 1;
    bool m_done = false;
    bool m_quiet = false;
    int m_lastHeight = -1;
    // Heights at the widths asked since the text or the font last changed: a list's layout asks
    // every row again at each change anywhere in it, at its minimum width besides its own.
    struct KnownHeight {
        int width = -1;
        int height = 0;
    };
    std::array<KnownHeight, 4> m_heights;
    size_t m_nextHeight = 0;
    std::unique_ptr<QTextDocument> m_strikeCopy;
    TypingBatch* m_typing = nullptr;
};
