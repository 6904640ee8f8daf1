/*
 * Implements a plain-text row that is as tall as its wrapped text and reports edits, submits,
 * indents and focus by signals. A change of the text, typed or set, arrives in contentsChanged,
 * which drops the cached heights and the struck copy, asks for a new layout where needed and emits
 * edited. setText raises m_quiet around its own change, so only other changes are reported.
 * heightFor answers from the shown layout, then from a small cache, then by measuring a copy.
 * While struck() holds, paintEvent draws a second, struck-through document over the field's text.
 */
#include "UI/RowTextField.h"

#include "UI/TypingBatch.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace {

QString oneLine(QString text)
{
    // Taken as a pair first, or a Windows line end would become two spaces instead of one.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar& c : text) {
        if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u' ';
    }
    return text;
}

} // namespace

void makeBareTextEdit(QTextEdit& edit)
{
    edit.setAcceptRichText(false);
    edit.setUndoRedoEnabled(false);
    edit.setFrameShape(QFrame::NoFrame);
    edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.setLineWrapMode(QTextEdit::WidgetWidth);
    edit.setTabChangesFocus(false);
    edit.setAttribute(Qt::WA_TranslucentBackground);
    edit.viewport()->setAutoFillBackground(false);
    edit.setContentsMargins(0, 0, 0, 0);
    // Without a margin the document's height is that of its lines alone, and the field needs no
    // more.
    edit.document()->setDocumentMargin(0);
}

RowTextField::RowTextField(QWidget* parent) : QTextEdit(parent)
{
    makeBareTextEdit(*this);
    setViewportMargins(0, 0, 0, 0);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    applyColours();
    connect(document(), &QTextDocument::contentsChanged, this, &RowTextField::contentsChanged);
    m_typing = new TypingBatch(*this);
}

RowTextField::~RowTextField() = default;

void RowTextField::setText(const QString& text)
{
    // Writing back the text the field already holds leaves the cursor and the layout alone.
    if (text == toPlainText())
        return;
    // setPlainText runs contentsChanged before it returns, so the flag is still up when edited
    // would be emitted.
    m_quiet = true;
    const int position = textCursor().position();
    setPlainText(text);
    if (hasFocus()) {
        QTextCursor cursor = textCursor();
        // setPlainText moves the cursor to the start. The old place is put back, cut to the new
        // length: position 8 in a text of 5 characters becomes 5.
        cursor.setPosition(std::min<int>(position, int(text.size())));
        setTextCursor(cursor);
    }
    m_quiet = false;
}

void RowTextField::contentsChanged()
{
    m_strikeCopy.reset();
    forgetHeights();
    if (isVisible()) {
        // Only a change of the wrapped height moves the rows below.
        const int height = heightFor(viewport()->width() > 0 ? viewport()->width() : width());
        if (height != m_lastHeight) {
            m_lastHeight = height;
            updateGeometry();
        }
    } else {
        // Not shown, the field has no width of its own yet: its layout asks at the width it gives.
        m_lastHeight = -1;
        // The -1 stored above equals no real height, so the first change after the field is shown
        // asks for a layout again.
        updateGeometry();
    }
    if (!m_quiet)
        Q_EMIT edited(toPlainText());
}

void RowTextField::setInk(const QColor& ink, qreal opacity)
{
    if (ink == m_ink && opacity == m_opacity)
        return;
    m_ink = ink;
    m_opacity = opacity;
    applyColours();
}

void RowTextField::setDone(bool done)
{
    if (done == m_done)
        return;
    m_done = done;
    applyColours();
}

void RowTextField::applyColours()
{
    QColor text = m_ink;
    // While struck, the field's own text is further scaled by fieldOpacity, and paintEvent puts
    // the struck copy on top at the ink's alpha times m_opacity.
    text.setAlphaF(float(m_ink.alphaF() * m_opacity * (struck() ? StrikeWhenDone::fieldOpacity : 1.0)));
    QPalette palette = this->palette();
    // Set for the three groups alike, so the text keeps its colour when the window goes inactive
    // or the field is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Base, Qt::transparent);
    }
    setPalette(palette);
    viewport()->update();
}

int RowTextField::heightFor(int width)
{
    QTextDocument* doc = document();
    const int minimum = fontMetrics().height();
    // The shown layout already has the answer for its own width, and stands in when no width is
    // known. Rounding up keeps a fraction of a pixel from cutting the last line, and an empty
    // field is still one line high.
    if (width <= 0 || doc->textWidth() == width)
        return std::max(int(std::ceil(doc->size().height())), minimum);
    for (const KnownHeight& known : m_heights) {
        if (known.width == width)
            return known.height;
    }
    const int height = std::max(int(std::ceil(measuredHeight(width))), minimum);
    // The slots are used in a ring: once they are full, a new width replaces the one stored
    // longest ago.
    m_heights[m_nextHeight] = {width, height};
    m_nextHeight = (m_nextHeight + 1) % m_heights.size();
    return height;
}

qreal RowTextField::measuredHeight(int width) const
{
    const QTextDocument& shown = *document();
    // A text on one line where it shows stays on one line at any width it fits in.
    if (shown.textWidth() > 0 && shown.blockCount() == 1) {
        // With an ideal width of 120, a request for 200 returns the shown height at once; one for
        // 100 may wrap and has to be measured.
        const qreal height = shown.size().height();
        const QTextLayout* lines = shown.firstBlock().layout();
        if (lines && lines->lineCount() == 1 && width >= shown.idealWidth())
            return height;
    }
    // Measured on a copy laid out once, at this width: laying the shown text out at another width
    // and back would cost two layouts of the whole text and move what shows.
    QTextDocument copy;
    // The copy must share the device, font, text option and margin of the shown document, or its
    // lines could break elsewhere and the height would be wrong.
    copy.documentLayout()->setPaintDevice(shown.documentLayout()->paintDevice());
    copy.setDefaultFont(shown.defaultFont());
    copy.setDefaultTextOption(shown.defaultTextOption());
    copy.setDocumentMargin(shown.documentMargin());
    // Set while the copy is empty: the text goes in laid out at this width, once. The field holds
    // plain text in its default font, so its plain text is all of it (a fragment of it would walk
    // the shown layout to select it).
    copy.setTextWidth(width);
    QTextCursor(&copy).insertText(shown.toPlainText());
    return copy.size().height();
}

void RowTextField::forgetHeights()
{
    m_heights.fill({});
}

int RowTextField::firstBaseline() const
{
    return int(std::lround(document()->documentMargin())) + fontMetrics().ascent();
}

QSize RowTextField::sizeHint() const
{
    const int w = std::max(width(), 40);
    // heightFor stores what it measures, hence the cast in a const method.
    return {w, const_cast<RowTextField*>(this)->heightFor(viewport()->width() > 0 ? viewport()->width() : w)};
}

QSize RowTextField::minimumSizeHint() const
{
    return {20, fontMetrics().height()};
}

bool RowTextField::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool others = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Taken before QTextEdit could type a tab character. Shift is not among the modifiers that
        // stop this, since it is what turns Tab into an outdent.
        if (!others && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            Q_EMIT indentRequested(back ? -1 : 1);
            key->accept();
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Undo and Redo belong to the app's history, not to the row.
        auto* key = static_cast<QKeyEvent*>(event);
        // Left unaccepted, the key can go on to a shortcut; QTextEdit would claim it for the
        // field.
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            event->ignore();
            return false;
        }
    }
    return QTextEdit::event(event);
}

void RowTextField::keyPressEvent(QKeyEvent* event)
{
    // The typing batch sees a key first, and one it takes reaches neither the submit below nor
    // QTextEdit.
    if (m_typing->take(event))
        return;
    // Modifiers are not looked at, so Shift+Return that gets this far submits too and starts no
    // new line.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        Q_EMIT submitted();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void RowTextField::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    applyColours();
    Q_EMIT focusEntered();
}

void RowTextField::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    applyColours();
    const Qt::FocusReason reason = event->reason();
    // A context menu or a switch to another window takes the focus only for a while, so the row
    // does not count as left.
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        Q_EMIT focusLeft();
}

void RowTextField::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    // The struck copy and the heights follow the field's font.
    if (event->type() == QEvent::FontChange) {
        m_strikeCopy.reset();
        forgetHeights();
    }
}

void RowTextField::resizeEvent(QResizeEvent* event)
{
    QTextEdit::resizeEvent(event);
    // The copy is wrapped at the viewport's width and is stale after a resize. The cached heights
    // are kept by width and remain valid.
    m_strikeCopy.reset();
    // paintEvent draws the struck copy from the top with no scroll offset, so a scrolled field
    // would show the two texts apart.
    verticalScrollBar()->setValue(0);
}

void RowTextField::paintEvent(QPaintEvent* event)
{
    QTextEdit::paintEvent(event);
    if (!struck())
        return;
    // Built at the first struck paint and reused until the text, the font or the size changes.
    if (!m_strikeCopy) {
        m_strikeCopy = std::make_unique<QTextDocument>();
        m_strikeCopy->setDocumentMargin(document()->documentMargin());
        QFont struckFont = font();
        struckFont.setStrikeOut(true);
        m_strikeCopy->setDefaultFont(struckFont);
        m_strikeCopy->setDefaultTextOption(document()->defaultTextOption());
        m_strikeCopy->setPlainText(toPlainText());
        m_strikeCopy->setTextWidth(viewport()->width());
    }
    QPainter painter(viewport());
    QAbstractTextDocumentLayout::PaintContext context;
    QColor ink = m_ink;
    ink.setAlphaF(float(m_ink.alphaF() * m_opacity));
    // The colour is handed over at drawing, not stored in the copy, so a new ink needs no new
    // copy.
    context.palette.setColor(QPalette::Text, ink);
    m_strikeCopy->documentLayout()->draw(&painter, context);
}

bool RowTextField::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

void RowTextField::insertFromMimeData(const QMimeData* source)
{
    // Pasted or dropped lines are joined, "a\nb" going in as "a b", so an insertion cannot split
    // the row into paragraphs.
    if (source->hasText())
        textCursor().insertText(oneLine(source->text()));
}
