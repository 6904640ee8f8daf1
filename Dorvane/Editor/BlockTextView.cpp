#include "BlockTextView.h"

#include "EditorDoc.h"
#include "Identifier.h"
#include "Markdown.h"
#include "Model/AppModel.h"
#include "Model/EditorOps.h"
#include "Model/NoteOps.h"
#include "Model/NotesUI.h"
#include "SlashMenuPresenter.h"
#include "Store/UndoManager.h"
#include "UI/RowTextField.h"
#include "UI/TypingBatch.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <cmath>
#include <limits>

namespace {

// Formats a view's document may gather from the texts it is given before it is cleared again.
constexpr int maxKeptFormats = 256;

} // namespace

BlockTextView::BlockTextView(QWidget* parent) : QTextEdit(parent)
{
    m_block.id = newIdentifier();
    // Undo belongs to the app's history: one step per named change, across blocks.
    makeBareTextEdit(*this);
    m_typing = new TypingBatch(*this);
    viewport()->setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &QTextEdit::textChanged, this, &BlockTextView::textEdited);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        updateGeometry();
        Q_EMIT heightChanged();
    });
}

QString BlockTextView::text() const
{
    QString raw = document()->toRawText();
    for (QChar& c : raw) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    }
    return raw;
}

bool BlockTextView::composing() const
{
    const QTextLayout* layout = textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

NotesUI* BlockTextView::ui() const
{
    return m_doc ? &m_doc->model().editorOps().ui() : nullptr;
}

bool BlockTextView::menuOpen() const
{
    NotesUI* state = ui();
    return state && state->slashBlock() == m_block.id;
}

void BlockTextView::closeMenu()
{
    if (NotesUI* state = ui())
        state->setSlashBlock(std::nullopt);
    if (SlashMenuPresenter* panel = SlashMenuPresenter::shared())
        panel->hide();
}

void BlockTextView::update(EditorDoc& doc, const BlockData& block, const QString& placeholder)
{
    if (m_doc != &doc) {
        disconnect(m_focusConnection);
        m_focusConnection = connect(&doc.model().editorOps().ui(), &NotesUI::focusTickChanged, this,
            [this] { takeFocusRequest(true); });
    }
    m_doc = &doc;
    m_block = block;
    m_placeholder = placeholder;
    const QFont& font = BlockTextStyle::metrics(block.kind).font;
    if (this->font() != font)
        setFont(font);
    if (hasFocus())
        setPlaceholderText(placeholder);
    if (text() != block.text)
        setTextKeepingCaret(block.text);
    m_text = block.text;
    style(false);
    takeFocusRequest();
}

void BlockTextView::detach()
{
    disconnect(m_focusConnection);
    m_doc = nullptr;
    m_retired = true;
}

void BlockTextView::setTextKeepingCaret(const QString& text)
{
    const int location = textCursor().selectionStart();
    m_settingText = true;
    bool styled = false;
    {
        // The new text and its styling are one change of the document, laid out once.
        QTextCursor batch(document());
        batch.beginEditBlock();
        styled = replaceStyledText(text);
        if (!styled) {
            setPlainText(text);
            styled = styleDocument(false);
        }
        batch.endEditBlock();
    }
    // The caret is placed once the new text is in and laid out (placing it scrolls to it, which
    // reads the layout), and only where the user types: elsewhere it stays where the text put it,
    // at the start, until a focus request or a click places it. Its typing format needs no layout.
    const QTextCharFormat typing = BlockTextStyle::baseFormat(m_block.kind, m_block.done, Theme::appearanceOf(this));
    if (hasFocus()) {
        QTextCursor cursor = textCursor();
        cursor.setPosition(std::min<int>(location, int(text.size())));
        if (styled)
            cursor.setCharFormat(typing);
        setTextCursor(cursor);
    } else if (styled && !textCursor().hasSelection()) {
        setCurrentCharFormat(typing);
    }
    m_settingText = false;
}

bool BlockTextView::replaceStyledText(const QString& text)
{
    QTextDocument& doc = *document();
    // The formats of old texts stay in the document until it is cleared: a view given many texts
    // (a row used again and again) starts from an empty one now and then.
    if (doc.allFormats().size() > maxKeptFormats)
        return false;
    // The new text goes in after the old, which then goes: a caret inside the old text stays at the
    // start with its typing format, as a new plain text leaves it, and the document is neither
    // cleared nor laid out empty on the way. A caret at the old end would move with the new text.
    QTextCursor edit(&doc);
    edit.movePosition(QTextCursor::End);
    const int old = edit.position();
    const QTextCursor caret = textCursor();
    if (std::max(caret.position(), caret.anchor()) >= old)
        return false;
    edit.insertText(text);
    edit.setPosition(old);
    edit.setPosition(0, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    // The blocks' formats as a new plain text has them, before the styling sets their lines.
    edit.select(QTextCursor::Document);
    edit.setBlockFormat(QTextBlockFormat());
    // Every character's format is set by the styling; a text it leaves alone takes the plain way.
    return styleDocument(false);
}

bool BlockTextView::styleDocument(bool force, bool typed)
{
    const BlockTextStyle::Key key{m_block.kind, text(), m_block.done};
    // An input method's composition is never restyled: new formats would end it.
    if ((!force && m_styled == key) || composing())
        return false;
    // Typing that moved no mark leaves the formats current: styling a long text again at every key
    // costs far more than the key.
    if (typed && !force && m_styled && m_styled->kind == key.kind && m_styled->done == key.done
        && BlockTextStyle::typingKeepsStyle(*document(), m_styled->text, key.text,
            BlockTextStyle::baseFormat(m_block.kind, m_block.done, Theme::appearanceOf(this)))) {
        m_styled = key;
        return true;
    }
    m_styled = key;
    const bool setting = m_settingText;
    m_settingText = true;
    BlockTextStyle::apply(*document(), m_block.kind, m_block.done, Theme::appearanceOf(this));
    // The glyphs the layout shapes stay for the paint that follows, which would shape the text again.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
    m_settingText = setting;
    return true;
}

void BlockTextView::style(bool force)
{
    if (styleDocument(force))
        setTypingFormat();
}

void BlockTextView::setTypingFormat()
{
    // The typing format of the next character, for an empty block and at the ends of marks.
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        cursor.setCharFormat(BlockTextStyle::baseFormat(m_block.kind, m_block.done, Theme::appearanceOf(this)));
        setTextCursor(cursor);
    }
}

void BlockTextView::textEdited()
{
    if (m_settingText)
        return;
    const QString current = text();
    if (current == m_text)
        return;
    m_text = current;
    if (!m_doc)
        return;
    if (current.isEmpty())
        m_slashSuppressed = false;
    if (m_block.kind == BlockKind::paragraph && m_doc->applyShortcut(m_block.id, current))
        return;
    // An edit of a few characters that reached here unstyled (a key without text, as a key sent
    // by another program may be) keeps the formats it finds current, as a typed key does; the
    // row's update that follows then finds the text styled.
    if (styleDocument(false, true))
        setTypingFormat();
    const QPointer<EditorDoc> doc = m_doc;
    doc->setText(m_block.id, current);
    style(false);
    if (doc)
        doc->detectSlash(m_block.id, current, m_slashSuppressed, caretScreenRect());
}

void BlockTextView::addFontTrait(int trait)
{
    if (!m_doc || (trait != 1 && trait != 2))
        return;
    QTextCursor cursor = textCursor();
    const Markdown::Marked marked =
        Markdown::toggleEmphasis(text(), cursor.selectionStart(), cursor.selectionEnd(), trait == 2);
    // One edit, heard by the document as typing is.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(marked.text);
    cursor.endEditBlock();
    cursor.setPosition(marked.start);
    cursor.setPosition(marked.end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

bool BlockTextView::isUndoKey(const QKeyEvent* event) const
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    return event->key() == Qt::Key_Z
        && (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier));
}

bool BlockTextView::event(QEvent* event)
{
    // Keys sent to a view its row replaced (typed while the row rebuilt) belong to the view that
    // has the keyboard now.
    if (m_retired && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease
                         || event->type() == QEvent::InputMethod)) {
        QWidget* now = QApplication::focusWidget();
        if (now && now != this)
            QApplication::sendEvent(now, event);
        return true;
    }
    // The app's undo keys reach this view before any shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride && m_doc && isUndoKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QTextEdit::event(event);
}

bool BlockTextView::routeKey(QKeyEvent* event)
{
    if (!m_doc)
        return false;
    // The input method owns the keys while it composes; Return must not split its text.
    if (composing())
        return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isUndoKey(event)) {
        if (event->modifiers() & Qt::ShiftModifier)
            m_doc->model().redo();
        else
            m_doc->model().undo();
        return true;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    NotesUI& state = *ui();
    const bool open = menuOpen();
    const QTextCursor cursor = textCursor();
    const int location = cursor.selectionStart();
    const int length = cursor.selectionEnd() - location;
    const auto moveHighlight = [&](int step) {
        const qsizetype count = SlashMenu::filter(state.slashQuery()).size();
        if (count > 0)
            state.setSlashIndex(int((state.slashIndex() + step + count) % count));
    };
    const auto moveTo = [&](int direction, std::optional<int> caret) {
        if (const std::optional<QUuid> target = m_doc->neighbour(m_block.id, direction)) {
            m_doc->flush();
            state.focus(*target, caret);
        }
    };
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Shift-Return and the like put a line break into the block's own text.
        if (modifiers != Qt::NoModifier)
            return false;
        if (open) {
            const QList<SlashMenu::Item> items = SlashMenu::filter(state.slashQuery());
            if (state.slashIndex() >= 0 && state.slashIndex() < items.size())
                m_doc->applySlash(items[state.slashIndex()]);
        } else {
            m_doc->splitBlock(m_block.id, location, length);
        }
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        if (modifiers != Qt::NoModifier)
            return false;
        const bool down = event->key() == Qt::Key_Down;
        if (open) {
            moveHighlight(down ? 1 : -1);
            return true;
        }
        if (!caretOnEdgeLine(!down))
            return false;
        moveTo(down ? 1 : -1, down ? std::optional<int>(0) : std::nullopt);
        return true;
    }
    case Qt::Key_Escape:
        if (open) {
            m_slashSuppressed = true;
            closeMenu();
        } else {
            clearFocus();
        }
        return true;
    case Qt::Key_Tab:
        if (modifiers != Qt::NoModifier)
            return false;
        // Only a to-do has levels; elsewhere Tab goes on through the page, as in any form.
        if (!m_block.isTask())
            QWidget::focusNextPrevChild(true);
        else
            m_doc->indent(m_block.id, 1);
        return true;
    case Qt::Key_Backtab:
        // Ctrl+Shift+Tab leaves the block, as Ctrl+Tab does.
        if ((modifiers & ~Qt::ShiftModifier) != Qt::NoModifier)
            return false;
        if (!m_block.isTask())
            QWidget::focusNextPrevChild(false);
        else
            m_doc->indent(m_block.id, -1);
        return true;
    case Qt::Key_Backspace:
        if ((modifiers & ~Qt::ShiftModifier) != Qt::NoModifier || location != 0 || length != 0)
            return false;
        m_doc->backspaceAtStart(m_block.id);
        return true;
    default:
        return false;
    }
}

void BlockTextView::keyPressEvent(QKeyEvent* event)
{
    if (routeKey(event)) {
        event->accept();
        return;
    }
    if (m_typing->take(event))
        return;
    // Keys that move the caret up and down need the laid-out text as it stands; they carry no text.
    if (event->text().isEmpty() || !m_doc) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    // A typed key's edit and the styling of the text it leaves are one change of the document,
    // laid out once; the document hears of the text when the change ends, and finds it styled.
    bool styled = false;
    {
        QTextCursor batch(document());
        batch.beginEditBlock();
        QTextEdit::keyPressEvent(event);
        styled = styleDocument(false, true);
        batch.endEditBlock();
    }
    if (styled && m_doc)
        setTypingFormat();
    Q_EMIT caretMoved();
}

void BlockTextView::insertFromMimeData(const QMimeData* source)
{
    // Qt reads the first format of what is pasted without checking there is one: an empty
    // clipboard (nothing ever copied) would crash the paste. Such a paste inserts nothing.
    if (!source || source->formats().isEmpty())
        return;
    QTextEdit::insertFromMimeData(source);
}

void BlockTextView::inputMethodEvent(QInputMethodEvent* event)
{
    QTextEdit::inputMethodEvent(event);
    // The text typed during the composition is styled once it ends.
    if (!composing())
        style(false);
    Q_EMIT caretMoved();
}

void BlockTextView::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    setPlaceholderText(m_placeholder);
    NotesUI* state = ui();
    if (state && state->slashBlock() && *state->slashBlock() != m_block.id)
        closeMenu();
}

void BlockTextView::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    setPlaceholderText({});
    // Another window coming to the front does not end the editing.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason || !m_doc)
        return;
    // The caret went to another block or control: one selection shows in the note, not one per block.
    if (textCursor().hasSelection()) {
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        setTextCursor(cursor);
    }
    m_doc->flush();
    if (menuOpen())
        closeMenu();
}

void BlockTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Undo and Redo are the app's, as the keys are: the view keeps no history of its own.
    UndoManager* undo = m_doc ? m_doc->model().undoManager() : nullptr;
    for (QAction* action : menu->actions()) {
        const bool isUndo = action->objectName() == QLatin1String("edit-undo");
        if (!isUndo && action->objectName() != QLatin1String("edit-redo"))
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        // Typing not yet written is undone too: the undo writes it first.
        action->setEnabled(undo && (isUndo ? undo->canUndo() || m_doc->hasPendingSave() : undo->canRedo()));
        connect(action, &QAction::triggered, this, [this, isUndo] {
            if (!m_doc)
                return;
            if (isUndo)
                m_doc->model().undo();
            else
                m_doc->model().redo();
        });
    }
    menu->popup(event->globalPos());
}

void BlockTextView::takeFocusRequest(bool asked)
{
    NotesUI* state = ui();
    if (!state || state->focusBlock() != m_block.id || m_lastFocusTick == state->focusTick())
        return;
    m_lastFocusTick = state->focusTick();
    const std::optional<int> caret = state->focusCaret();
    const int tick = state->focusTick();
    // A request made once the rows are updated (the operation's last step) is taken at once, so the
    // next key, even one already queued, lands here. One found while this view's row is being
    // updated waits for the rows to finish.
    if (asked && isVisible()) {
        applyFocus(caret, tick);
        return;
    }
    QTimer::singleShot(0, this, [this, caret, tick] { applyFocus(caret, tick); });
}

void BlockTextView::applyFocus(std::optional<int> caret, int tick)
{
    NotesUI* state = ui();
    if (!state || !isVisible())
        return;
    setFocus(Qt::OtherFocusReason);
    const int length = int(text().size());
    QTextCursor cursor = textCursor();
    cursor.setPosition(caret && *caret >= 0 && *caret <= length ? *caret : length);
    if (m_styled)
        cursor.setCharFormat(BlockTextStyle::baseFormat(m_block.kind, m_block.done, Theme::appearanceOf(this)));
    setTextCursor(cursor);
    if (state->focusTick() == tick && state->focusBlock() == m_block.id)
        state->setFocusBlock(std::nullopt);
    if (state->slashBlock() == m_block.id && m_doc) {
        if (SlashMenuPresenter* panel = SlashMenuPresenter::shared())
            panel->show(*m_doc, caretScreenRect());
    }
    // The page scrolls to the caret's line.
    Q_EMIT caretMoved();
}

QSizeF BlockTextView::measure(std::optional<qreal> width)
{
    const bool finite = width && std::isfinite(*width);
    const qreal reported = finite ? *width : defaultWidth;
    const qreal measuring = finite && *width >= narrowestWidth ? *width : defaultWidth;
    QTextDocument& doc = *document();
    // A measure is no change of size: the row asking must not be asked to lay out again.
    const QSignalBlocker quiet(doc.documentLayout());
    const qreal shown = doc.textWidth();
    // A view not yet shown at its size hears of that size as it shows: until then nothing of it is
    // on screen, and it keeps the width it was measured at (the one its row is about to give it).
    const bool sizedOnShow = !isVisible() && testAttribute(Qt::WA_PendingResizeEvent);
    // Setting a width, even the one the text has, lays the whole text out again; at the width on
    // screen the layout there already holds the answer.
    const int onScreen = sizedOnShow ? 0 : viewport()->width();
    if (shown == measuring && (onScreen <= 0 || onScreen == shown)) {
        const qreal used = doc.documentLayout()->documentSize().height();
        return {reported, std::max<qreal>(std::ceil(used), BlockTextStyle::metrics(m_block.kind).minHeight)};
    }
    doc.setTextWidth(measuring);
    const qreal used = doc.documentLayout()->documentSize().height();
    // Measuring must not disturb the layout on screen.
    if (onScreen > 0)
        doc.setTextWidth(onScreen);
    else if (!sizedOnShow)
        doc.setTextWidth(shown);
    return {reported, std::max<qreal>(std::ceil(used), BlockTextStyle::metrics(m_block.kind).minHeight)};
}

int BlockTextView::heightForWidth(int width) const
{
    return int(const_cast<BlockTextView*>(this)->measure(width).height());
}

QSize BlockTextView::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : int(defaultWidth);
    return {width, heightForWidth(width)};
}

void BlockTextView::resizeEvent(QResizeEvent* event)
{
    // A view shown again (a row used for another block) hears of its whole size anew, but its text
    // was laid out at this width already when the row measured it: laying it all out again changes
    // nothing.
    const int width = viewport()->width();
    if (event->oldSize().width() != event->size().width() && document()->textWidth() == width) {
        QResizeEvent sameWidth(event->size(), QSize(event->size().width(), event->oldSize().height()));
        QTextEdit::resizeEvent(&sameWidth);
    } else {
        QTextEdit::resizeEvent(event);
    }
    if (document()->textWidth() != viewport()->width())
        document()->setTextWidth(viewport()->width());
}

void BlockTextView::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    // Light and dark draw the same marks in other colours.
    if (event->type() == QEvent::PaletteChange && m_styled)
        style(true);
}

QRect BlockTextView::caretScreenRect() const
{
    if (!window()->windowHandle())
        return {};
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::min<int>(cursor.selectionStart(), int(text().size())));
    if (document()->isEmpty()) {
        const int height = QFontMetrics(BlockTextStyle::metrics(m_block.kind).font).height();
        return {viewport()->mapToGlobal(QPoint(0, 0)), QSize(1, height > 0 ? height : 18)};
    }
    const QRect local = cursorRect(cursor);
    return {viewport()->mapToGlobal(local.topLeft()), QSize(1, local.height())};
}

std::pair<int, int> BlockTextView::lineAt(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    const QTextLayout* layout = block.layout();
    const QTextLine line = layout ? layout->lineForTextPosition(position - block.position()) : QTextLine();
    return {block.blockNumber(), line.isValid() ? line.lineNumber() : 0};
}

bool BlockTextView::caretOnEdgeLine(bool first) const
{
    document()->documentLayout()->documentSize(); // lays the whole text out
    const QString current = text();
    const int length = int(current.size());
    if (length == 0)
        return true;
    const int caret = textCursor().selectionStart();
    if (!first && caret >= length && current.endsWith(QLatin1Char('\n')))
        return false;
    const int caretChar = caret < length ? caret : length - 1;
    return lineAt(caretChar) == lineAt(first ? 0 : length - 1);
}

bool BlockTextView::openLink(const QString& href)
{
    const std::optional<QString> title = BlockTextStyle::wikiTitle(href);
    if (!title || !m_doc)
        return bool(title);
    m_doc->flush();
    m_doc->model().noteOps().openWikiLink(*title);
    return true;
}

void BlockTextView::mousePressEvent(QMouseEvent* event)
{
    m_pressedHref = anchorAt(event->position().toPoint());
    QTextEdit::mousePressEvent(event);
}

void BlockTextView::mouseMoveEvent(QMouseEvent* event)
{
    viewport()->setCursor(anchorAt(event->position().toPoint()).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
    QTextEdit::mouseMoveEvent(event);
}

void BlockTextView::mouseReleaseEvent(QMouseEvent* event)
{
    const QString href = anchorAt(event->position().toPoint());
    const QString pressed = std::exchange(m_pressedHref, QString());
    QTextEdit::mouseReleaseEvent(event);
    // Only wiki links open; any other link value is left alone and never reaches the system opener.
    if (!href.isEmpty() && href == pressed && !textCursor().hasSelection())
        openLink(href);
}
