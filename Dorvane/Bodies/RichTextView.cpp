/*
 * Edits rich text in a widget while leaving undo to the application: each undo level the document
 * adds is matched by a step in an UndoManager, and undo or redo from keys or the context menu goes
 * through AppModel. Replacing the content from code discards those steps, because they describe
 * text that no longer exists. A key press is tried as Escape, then as a view shortcut, then by the
 * typing batch, then as a quote to curl, and only then by QTextEdit. Copied and pasted text passes
 * through RichText, which strips colours and converts font sizes between design points and the
 * widget's own points.
 */
#include "Bodies/RichTextView.h"

#include "Bodies/TextLinks.h"

#include "Model/AppModel.h"
#include "Model/StickyText.h"
#include "Store/RichTextRtf.h"
#include "Store/UndoManager.h"
#include "UI/FloatingPanel.h"
#include "UI/TypingBatch.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace {

constexpr double placeholderAlpha = 0.45;
// The text container's inset plus the line's own padding, and the inset above and below.
constexpr int textInsetX = 14;
constexpr int textInsetY = 2;

// A straight quote typed after the line's start, a space or an opening bracket opens; anywhere
// else (after a letter: "don't") it closes.
QChar curlyQuote(QChar typed, QChar before)
{
    // A null `before` stands for the start of a block. Opening quotes are in the list so that
    // quotes nest: a single quote typed right after U+201C becomes U+2018, not U+2019.
    const bool opening = before.isNull() || before.isSpace() || QStringView(u"([{\u201C\u2018").contains(before);
    if (typed == u'"')
        return opening ? QChar(0x201C) : QChar(0x201D);
    return opening ? QChar(0x2018) : QChar(0x2019);
}

// The value `none` means the key is not the view's: event() then leaves the shortcut override to
// QTextEdit, and handleKey() returns false so that the key travels on.
enum class ViewKey { none, bold, italic, underline, undo, redo, cut, copy, paste, selectAll };

// Ctrl with or without Shift; Alt and Meta change nothing. Shift passes every key on but undo.
ViewKey viewKey(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (!(mods & Qt::ControlModifier))
        return ViewKey::none;
    const bool shift = mods & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_B:
        return shift ? ViewKey::none : ViewKey::bold;
    case Qt::Key_I:
        return shift ? ViewKey::none : ViewKey::italic;
    case Qt::Key_U:
        return shift ? ViewKey::none : ViewKey::underline;
    case Qt::Key_Z:
        return shift ? ViewKey::redo : ViewKey::undo;
    // The desktop's other redo key would reach the document's own history behind the app's back.
    case Qt::Key_Y:
        return shift ? ViewKey::none : ViewKey::redo;
    case Qt::Key_X:
        return shift ? ViewKey::none : ViewKey::cut;
    case Qt::Key_C:
        return shift ? ViewKey::none : ViewKey::copy;
    case Qt::Key_V:
        return shift ? ViewKey::none : ViewKey::paste;
    case Qt::Key_A:
        return shift ? ViewKey::none : ViewKey::selectAll;
    default:
        return ViewKey::none;
    }
}

// Keeps from a pasted run only what our editor sets itself; colours always follow the ink.
RichText pasteable(RichText text)
{
    // Runs on copy as well as on paste, so colours neither leave nor enter in the rich format. The
    // parameter is a copy, so the caller's text keeps its colours.
    for (RichTextRun& run : text.runs)
        run.color.reset();
    return text;
}

} // namespace

RichTextView::RichTextView(AppModel& model, QWidget* parent) : QTextEdit(parent), m_model(model)
{
    setAcceptRichText(true);
    m_typing = new TypingBatch(*this);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    // The text starts 14 px in from the sides and 2 px down, as the placeholder does.
    document()->setDocumentMargin(0);
    // With the document margin at 0 the inset comes from the viewport margins alone, so
    // paintEvent() can draw the placeholder into the plain viewport rectangle and still meet the
    // text's origin.
    setViewportMargins(textInsetX, textInsetY, textInsetX, textInsetY);
    // Qt emits this once per new undo level, not per character: typing that the document merges
    // into its last command adds no further app step.
    connect(document(), &QTextDocument::undoCommandAdded, this, &RichTextView::registerTyping);
    TextLinks::attach(*document());
    TextLinks::followClicks(*this);
}

// Gives a document outside the view the margin, links and wrapping used in it, so that both break
// lines alike. The insets are not part of this; a caller takes them from textMargins().
void RichTextView::prepareDocument(QTextDocument& document)
{
    document.setDocumentMargin(0);
    TextLinks::attach(document);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
}

QMargins RichTextView::textMargins()
{
    return {textInsetX, textInsetY, textInsetX, textInsetY};
}

void RichTextView::drawPlaceholder(QPainter& painter, const QRectF& area, const QString& text, const QFont& font, QColor colour)
{
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    // Replaces any alpha the colour came with.
    colour.setAlphaF(placeholderAlpha);
    painter.setPen(colour);
    // Where typed text would start.
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

RichTextView::~RichTextView()
{
    dropHistory();
}

void RichTextView::setPlaceholder(const QString& text)
{
    m_placeholder = text;
    viewport()->update();
}

void RichTextView::setPlaceholderFont(const std::optional<QFont>& font)
{
    m_placeholderFont = font;
    viewport()->update();
}

double RichTextView::pointSizeFor(const QWidget& widget, double designPoints)
{
    // One design point is one logical pixel: at 96 dpi, 12 design points become 12 * 72 / 96 = 9
    // points. A widget reporting no resolution counts as 72 dpi, which leaves sizes unchanged and
    // avoids dividing by zero.
    const int dpi = widget.logicalDpiY() > 0 ? widget.logicalDpiY() : 72;
    return designPoints * 72.0 / dpi;
}

double RichTextView::designPointsOf(const QWidget& widget, double pointSize)
{
    // The exact inverse of pointSizeFor(), with the same fallback: at 96 dpi, 9 points give 9 * 96
    // / 72 = 12 design points. Change the two together, or sizes will drift with each copy and
    // paste.
    const int dpi = widget.logicalDpiY() > 0 ? widget.logicalDpiY() : 72;
    return pointSize * dpi / 72.0;
}

void RichTextView::setUndoHistory(UndoManager* history)
{
    // Setting the same history again must keep the steps already registered in it.
    if (m_history == history)
        return;
    // Has to come before the assignment, since the steps to remove are in the old history.
    dropHistory();
    m_history = history;
}

void RichTextView::dropHistory()
{
    if (m_history)
        m_history->removeAllActions(this);
    // Steps carry the generation they were registered in, so raising it turns any that are still
    // held somewhere into no-ops.
    ++m_generation;
}

void RichTextView::replaceContent(const std::function<void(QTextDocument&)>& fill)
{
    // What the document could undo before is gone with its content; so are the app's steps for it.
    dropHistory();
    QTextDocument* doc = document();
    // Silences the view's own signals only. The document is a separate object, so its undo signal
    // has to be disconnected as well, or filling would register app steps.
    const QSignalBlocker noTyping(this);
    disconnect(doc, &QTextDocument::undoCommandAdded, this, &RichTextView::registerTyping);
    fill(*doc);
    // Makes the filled text the starting point: the document's history is now as empty as the
    // app's for this view. The signal is connected again only after this.
    doc->clearUndoRedoStacks();
    connect(doc, &QTextDocument::undoCommandAdded, this, &RichTextView::registerTyping);
}

void RichTextView::registerTyping()
{
    if (!m_history || !m_history->isUndoRegistrationEnabled())
        return;
    registerStep(true);
    m_history->setActionName(QStringLiteral("Typing"));
}

// One level of the document's own history as an app step; running it registers its inverse.
void RichTextView::registerStep(bool undo)
{
    if (!m_history)
        return;
    // The trailing `this` is the target under which dropHistory() later removes the step. The
    // closure itself holds only a guarded pointer, so it does not rely on the view being alive.
    m_history->registerUndo(
        [view = QPointer<RichTextView>(this), generation = m_generation, undo] {
            // A step from before the content was replaced must not undo an edit in the new
            // content.
            if (!view || view->m_generation != generation)
                return;
            if (undo)
                view->document()->undo();
            else
                view->document()->redo();
            // Undoing or redoing adds no new level to the document, so registerTyping() is not
            // called and the opposite step must be registered here. A run of undo, redo, undo thus
            // keeps handing over one step at a time.
            view->registerStep(!undo);
        },
        this);
}

void RichTextView::toggleTrait(Trait trait)
{
    const auto has = [trait](const QTextCharFormat& format) {
        // Weights heavier than bold count as bold too, so toggling them goes to normal.
        return trait == Trait::bold ? format.fontWeight() >= QFont::Bold : format.fontItalic();
    };
    const auto apply = [trait](QTextCharFormat& format, bool add) {
        if (trait == Trait::bold)
            format.setFontWeight(add ? QFont::Bold : QFont::Normal);
        else
            format.setFontItalic(add);
    };
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        // Without a selection only the format for the next typed text changes; existing text stays
        // as it is.
        QTextCharFormat typing = currentCharFormat();
        apply(typing, !has(typing));
        setCurrentCharFormat(typing);
        return;
    }
    // The first selected character decides for the whole selection.
    QTextCursor first(document());
    first.setPosition(cursor.selectionStart());
    // charFormat() describes the character before the cursor's position, so the cursor has to step
    // over the first selected character to read that one.
    first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    const bool add = !has(first.charFormat());
    // Holds just the one property, so merging keeps the size, underline and other trait of each
    // run. With a bold "a" and a plain "b" selected, the first is bold, so both end up normal.
    QTextCharFormat change;
    apply(change, add);
    cursor.mergeCharFormat(change);
}

void RichTextView::addFontTrait(int trait)
{
    // Toggles, so a second call with the same number takes the trait off again. Numbers other than
    // 1 and 2 do nothing.
    if (trait == 2)
        toggleTrait(Trait::bold);
    else if (trait == 1)
        toggleTrait(Trait::italic);
}

void RichTextView::toggleUnderline()
{
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        QTextCharFormat typing = currentCharFormat();
        typing.setFontUnderline(!typing.fontUnderline());
        setCurrentCharFormat(typing);
        return;
    }
    QTextCursor first(document());
    first.setPosition(cursor.selectionStart());
    first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    QTextCharFormat change;
    // Follows the rule of toggleTrait(): the first selected character decides, and a mixed
    // selection ends up uniform.
    change.setFontUnderline(!first.charFormat().fontUnderline());
    cursor.mergeCharFormat(change);
}

bool RichTextView::handleKey(QKeyEvent* event)
{
    switch (viewKey(event)) {
    case ViewKey::none:
        return false;
    case ViewKey::bold:
        toggleTrait(Trait::bold);
        break;
    case ViewKey::italic:
        toggleTrait(Trait::italic);
        break;
    case ViewKey::underline:
        toggleUnderline();
        break;
    case ViewKey::undo:
        // Without a history the key does nothing but still counts as handled, which keeps
        // QTextEdit from running the document's own undo.
        if (m_history)
            m_model.undo();
        break;
    case ViewKey::redo:
        if (m_history)
            m_model.redo();
        break;
    case ViewKey::cut:
        cut();
        break;
    case ViewKey::copy:
        copy();
        break;
    case ViewKey::paste:
        paste();
        break;
    case ViewKey::selectAll:
        selectAll();
        break;
    }
    return true;
}

bool RichTextView::event(QEvent* event)
{
    // The view's keys go to it before any menu shortcut.
    if (event->type() == QEvent::ShortcutOverride && viewKey(static_cast<QKeyEvent*>(event)) != ViewKey::none) {
        // Accepting the override makes Qt send the key as an ordinary key press instead of
        // triggering a shortcut; keyPressEvent() then acts on it.
        event->accept();
        return true;
    }
    return QTextEdit::event(event);
}

void RichTextView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (auto* panel = qobject_cast<FloatingPanel*>(window()))
            panel->dismissPanel();
        else
            clearFocus();
        event->accept();
        return;
    }
    if (handleKey(event)) {
        event->accept();
        return;
    }
    if (m_typing->take(event))
        return;
    const QString typed = event->text();
    if (!isReadOnly() && (typed == QLatin1String("\"") || typed == QLatin1String("'"))
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QTextCursor cursor = textCursor();
        const int at = cursor.selectionStart();
        const QTextBlock block = document()->findBlock(at);
        // Looks back only within the block: in one starting at 10, a caret at 10 gives a null
        // character and so an opening quote, while a caret at 14 looks at character 13. With a
        // selection its start counts, because the quote replaces the selected text.
        const QChar before = at > block.position() ? document()->characterAt(at - 1) : QChar();
        cursor.insertText(QString(curlyQuote(typed.front(), before)));
        setTextCursor(cursor);
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextView::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    // The placeholder can depend on focus, so gaining or losing it repaints the whole viewport.
    viewport()->update();
}

void RichTextView::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    viewport()->update();
}

void RichTextView::paintEvent(QPaintEvent* event)
{
    QTextEdit::paintEvent(event);
    if (m_placeholder.isEmpty() || !document()->isEmpty())
        return;
    if (placeholderWhenFocusedOnly() && !hasFocus())
        return;
    // Created after the base class has finished painting, as a widget takes only one active
    // painter at a time.
    QPainter painter(viewport());
    drawPlaceholder(painter, QRectF(viewport()->rect()), m_placeholder, m_placeholderFont.value_or(roundedSystemFont()),
        palette().color(QPalette::Text));
}

void RichTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu(event->pos());
    if (!menu)
        menu = new QMenu(this);
    // popup() returns at once, so the menu has to outlive this method and delete itself when
    // closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Undo and redo are the app's, as the keys are.
    UndoManager* history = m_history.data();
    for (QAction* action : menu->actions()) {
        const QString name = action->objectName();
        if (name != QLatin1String("edit-undo") && name != QLatin1String("edit-redo"))
            continue;
        const bool undo = name == QLatin1String("edit-undo");
        // Cuts the link to the document's own undo or redo, which would otherwise run alongside
        // the app's.
        action->disconnect();
        action->setEnabled(history && (undo ? history->canUndo() : history->canRedo()));
        connect(action, &QAction::triggered, this, [this, undo] {
            undo ? m_model.undo() : m_model.redo();
        });
    }
    if (m_sticky && m_actionsMenu) {
        // Looked up by id each time the menu opens; if the sticky is gone, the menu simply lacks
        // its actions.
        if (Sticky* sticky = m_model.sticky(*m_sticky)) {
            if (QMenu* actions = m_actionsMenu(*sticky, menu)) {
                const QList<QAction*> items = actions->actions();
                if (!items.isEmpty()) {
                    menu->addSeparator();
                    for (QAction* item : items) {
                        actions->removeAction(item);
                        // Adding an action to a menu does not transfer ownership. The new parent
                        // keeps the item alive independently of `actions` and deletes it with the
                        // menu.
                        item->setParent(menu);
                        menu->addAction(item);
                    }
                }
            }
        }
    }
    menu->popup(event->globalPos());
    event->accept();
}

bool RichTextView::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasFormat(richTextMime) || source->hasText();
}

void RichTextView::insertFromMimeData(const QMimeData* source)
{
    if (source->hasFormat(richTextMime)) {
        // Rich data that cannot be read falls through to the plain text below.
        if (const std::optional<RichText> rich = RichTextRtf::read(source->data(richTextMime))) {
            RichText text = pasteable(*rich);
            for (RichTextRun& run : text.runs) {
                if (run.fontSize)
                    run.fontSize = pointSizeFor(*run.fontSize);
            }
            QTextDocument scratch;
            text.toDocument(scratch);
            // Building the text in a scratch document first lets it go in as one edit, replacing
            // any selection and undone in one step.
            textCursor().insertFragment(QTextDocumentFragment(&scratch));
            ensureCursorVisible();
            return;
        }
    }
    // Anything else comes in as plain text in the typing format: no foreign fonts, colours,
    // images or links.
    if (source->hasText())
        textCursor().insertText(source->text());
    ensureCursorVisible();
}

QMimeData* RichTextView::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return data;
    QTextDocument scratch;
    QTextCursor(&scratch).insertFragment(cursor.selection());
    RichText text = RichText::fromDocument(scratch);
    // Sizes leave in design points and are converted back on paste, so text copied at 96 dpi and
    // pasted at another resolution keeps its design size.
    for (RichTextRun& run : text.runs) {
        if (run.fontSize)
            run.fontSize = designPointsOf(*run.fontSize);
    }
    // If writing the rich form fails, the plain text below is still offered.
    if (const std::optional<QByteArray> rtf = RichTextRtf::write(pasteable(text)))
        data->setData(richTextMime, *rtf);
    // Qt's selectedText() marks block ends with U+2029 and line breaks inside a block with U+2028;
    // both become newlines for other programs.
    QString plain = cursor.selectedText();
    plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
    data->setText(plain);
    return data;
}

QVariant RichTextView::loadResource(int, const QUrl&)
{
    // Nothing named in a text is ever fetched, local or remote.
    return {};
}
