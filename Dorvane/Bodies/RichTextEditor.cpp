#include "Bodies/RichTextEditor.h"

#include "Calendar.h"
#include "Model/AppModel.h"
#include "Model/HintBox.h"
#include "Model/ReminderOps.h"
#include "Model/StickyOps.h"
#include "Model/StickyText.h"
#include "Regex.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"
#include "UI/PanelUI.h"
#include "UI/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QMouseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QPainter>
#include <QScrollBar>
#include <QApplication>
#include <QFocusEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

constexpr double lineHeightPercent = 112;
constexpr double designFontSize = 14;

const Regex& tagPattern()
{
    return cachedRegex(QStringLiteral("#(\\w+)"));
}

// The document's text as the sticky stores it: paragraphs joined by line feeds.
QString storedText(const QTextDocument& document)
{
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// What resting editors draw from: one document for all of them, holding the text of the last one
// that asked. A desk of resting text stickies would otherwise keep a laid-out document each.
struct RestingDocument {
    QPointer<QTextDocument> document;
    // The load it holds the text of; every load of every editor has its own number.
    quint64 holds = 0;
    quint64 loads = 0;
};

RestingDocument& restingDocument()
{
    static RestingDocument shared;
    return shared;
}

// The text's width on a paper as wide as the sticky.
QSizeF pageFor(const Sticky& sticky)
{
    const QMargins margins = RichTextView::textMargins();
    return QSizeF(std::max(0, int(sticky.width()) - margins.left() - margins.right()), -1);
}

} // namespace

RichTextEditor::RichTextEditor(AppModel& model, const QUuid& stickyID, PanelUI& ui, RichTextView::ActionsMenu actionsMenu,
    QWidget* parent)
    : QWidget(parent), m_id(stickyID), m_model(&model), m_ui(&ui), m_actionsMenu(std::move(actionsMenu))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Resting, the body stands in the keyboard's path as the view would.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);

    load();
    m_lastInk = currentInk();
    // A text longer than the paper scrolls, as the view alone does: that view is made at once.
    if (QAccessible::isActive() || overflowsPaper())
        makeView(true);

    connect(&m_model->context(), &ModelContext::objectChanged, this, [this](PersistentObject* object, int attribute) {
        switch (attribute) {
        case Sticky::Attr::colorRaw:
        case Sticky::Attr::plainText:
            break;
        default:
            return;
        }
        if (auto* sticky = dynamic_cast<Sticky*>(object); sticky && sticky->uuid() == m_id)
            refresh();
    });
    connect(&ui, &PanelUI::hoveredChanged, this, [this] {
        if (m_ui && m_ui->hovered())
            makeView(false);
    });
    followFocusRequests(ui, this, [this] { focusText(); });
}

RichTextEditor::~RichTextEditor()
{
    // Typed right before the window went: written now, never dropped.
    if (writePending())
        commit();
    RestingDocument& shared = restingDocument();
    if (shared.document && shared.holds == m_restingLoad) {
        shared.document->documentLayout()->setPaintDevice(nullptr);
        shared.holds = 0;
    }
    if (m_view) {
        m_view->removeEventFilter(this);
        disconnect(m_view, nullptr, this, nullptr);
    }
}

RichTextView* RichTextEditor::textView() const
{
    const_cast<RichTextEditor*>(this)->makeView(false);
    return m_view;
}

QFont RichTextEditor::textFont() const
{
    QFont font = roundedSystemFont();
    font.setPointSizeF(RichTextView::pointSizeFor(*this, designFontSize));
    return font;
}

// A desk of many text stickies mostly sits still: a text view with its scroll bars, text control,
// document and accessibility is made for a sticky only once something is about to act on it.
// `fresh`: made while the editor is built, before it is shown.
void RichTextEditor::makeView(bool fresh)
{
    if (m_view)
        return;
    m_view = new RichTextView(*m_model, this);
    // Laid out only once it holds the view.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);
    m_document = m_view->document();
    m_view->setPlaceholder(placeholderText);
    m_view->setSticky(m_id);
    m_view->setActionsMenu(m_actionsMenu);
    m_view->setAccessibleName(QStringLiteral("Sticky text"));
    m_document->setDefaultFont(textFont());
    m_view->installEventFilter(this);
    load();
    m_view->setUndoHistory(m_model ? m_model->undoManager() : nullptr);
    applyInk(currentInk());
    connect(m_view, &QTextEdit::textChanged, this, &RichTextEditor::edited);
    const bool hadFocus = hasFocus();
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(false);
    m_view->show();
    if (!fresh && isVisible()) {
        // The caret at the end is kept in sight at the size the view shows at, as a load does.
        layout()->activate();
        m_view->verticalScrollBar()->setValue(0);
        m_view->ensureCursorVisible();
    }
    if (hadFocus)
        m_view->setFocus(Qt::OtherFocusReason);
}

bool RichTextEditor::overflowsPaper()
{
    const Sticky* sticky = m_model ? m_model->sticky(m_id) : nullptr;
    if (!sticky)
        return false;
    // The paper less its bar and a row of chips: a text near that height may well scroll.
    constexpr int barAndChips = 26 + 30;
    const QMargins margins = RichTextView::textMargins();
    QTextDocument& document = restingText();
    const QSizeF page = pageFor(*sticky);
    if (document.pageSize() != page)
        document.setPageSize(page);
    return document.documentLayout()->documentSize().height() > sticky->height() - barAndChips - margins.top() - margins.bottom();
}

QRect RichTextEditor::textArea() const
{
    return rect().marginsRemoved(RichTextView::textMargins());
}

bool RichTextEditor::layOutResting()
{
    const QRect area = textArea();
    const QSizeF page(std::max(0, area.width()), -1);
    QTextDocument& document = restingText();
    if (document.pageSize() != page)
        document.setPageSize(page);
    // Where the view would show a scroll bar: the view it is, then.
    return document.documentLayout()->documentSize().height() > area.height() - 1;
}

QTextDocument& RichTextEditor::restingText()
{
    RestingDocument& shared = restingDocument();
    if (!shared.document) {
        shared.document = new QTextDocument(QCoreApplication::instance());
        RichTextView::prepareDocument(*shared.document);
    }
    if (m_restingLoad == 0)
        m_restingLoad = ++shared.loads;
    QTextDocument& document = *shared.document;
    document.documentLayout()->setPaintDevice(this);
    if (shared.holds != m_restingLoad) {
        // Nothing is laid out while the document is set up and filled: the text is, once, when
        // the page gets its width.
        document.setPageSize(QSizeF(0, 0));
        document.setDefaultFont(textFont());
        fill(document);
        document.clearUndoRedoStacks();
        shared.holds = m_restingLoad;
    }
    return document;
}

void RichTextEditor::fill(QTextDocument& document) const
{
    const Sticky* sticky = m_model ? m_model->sticky(m_id) : nullptr;
    RichText text = sticky ? sticky->attributedText() : RichText();
    // The ink colours every character; sizes are the design's points, shown as pixels.
    for (RichTextRun& run : text.runs) {
        run.color.reset();
        if (run.fontSize)
            run.fontSize = RichTextView::pointSizeFor(*this, *run.fontSize);
    }
    // One edit: the text is laid out once when it is all in, not after every run and line.
    QTextCursor edit(&document);
    edit.beginEditBlock();
    text.toDocument(document);
    // What is typed into an empty text takes the sticky's font.
    if (document.isEmpty()) {
        QTextCharFormat typing;
        typing.setFontFamilies(QStringList{roundedSystemFont().family()});
        typing.setFontPointSize(RichTextView::pointSizeFor(*this, designFontSize));
        QTextCursor(&document).setBlockCharFormat(typing);
    }
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().lineHeightType() != QTextBlockFormat::SingleHeight)
            continue;
        QTextBlockFormat format = block.blockFormat();
        format.setLineHeight(lineHeightPercent, QTextBlockFormat::ProportionalHeight);
        QTextCursor(block).setBlockFormat(format);
    }
    edit.endEditBlock();
}

void RichTextEditor::load()
{
    const Sticky* sticky = m_model ? m_model->sticky(m_id) : nullptr;
    if (!sticky)
        return;
    if (!m_view) {
        // Filled into the shared document when first drawn or measured.
        m_restingLoad = ++restingDocument().loads;
        m_restingPlain = sticky->plainText();
        if (isVisible() && layOutResting())
            makeView();
        update();
        return;
    }
    m_restingPlain.clear();
    m_view->replaceContent([this](QTextDocument& document) { fill(document); });
    QTextCursor end(m_view->document());
    end.movePosition(QTextCursor::End);
    m_view->setTextCursor(end);
}

QColor RichTextEditor::currentInk() const
{
    const Sticky* sticky = m_model ? m_model->sticky(m_id) : nullptr;
    return inkColor(sticky ? sticky->color() : PaperColor::lemon).resolve(Theme::appearanceOf(this));
}

void RichTextEditor::applyInk(const QColor& ink)
{
    m_lastInk = ink;
    if (!m_view) {
        update();
        return;
    }
    // The ink is the view's text colour, never a character format: recolouring touches no
    // history and writes nothing.
    QPalette palette = m_view->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, ink);
        palette.setColor(group, QPalette::Base, Qt::transparent);
    }
    m_view->setPalette(palette);
}

void RichTextEditor::refresh()
{
    const Sticky* sticky = m_model ? m_model->sticky(m_id) : nullptr;
    if (!sticky)
        return;
    const QColor ink = currentInk();
    if (m_lastInk != ink)
        applyInk(ink);
    // A change made elsewhere reaches the view, but never while the user types in it.
    const QString shown = m_document ? storedText(*m_document) : m_restingPlain;
    if (!(m_view && m_view->hasFocus()) && !writePending() && shown != sticky->plainText())
        load();
}

void RichTextEditor::focusText()
{
    makeView();
    m_view->setFocus(Qt::OtherFocusReason);
    QTextCursor end(m_view->document());
    end.movePosition(QTextCursor::End);
    m_view->setTextCursor(end);
}

void RichTextEditor::commit()
{
    m_write.stop();
    Sticky* sticky = m_model ? m_model->sticky(m_id) : nullptr;
    // Only a view is typed in; resting, the sticky holds the text already.
    if (!sticky || !m_document)
        return;
    RichText text = RichText::fromDocument(*m_document);
    for (RichTextRun& run : text.runs) {
        if (run.fontSize)
            run.fontSize = std::round(RichTextView::designPointsOf(*this, *run.fontSize) * 2) / 2;
    }
    m_model->stickyOps().storeRichText(*sticky, text);
}

void RichTextEditor::setHint(const std::optional<QString>& text)
{
    if (!m_model)
        return;
    if (HintBox* hint = m_model->hintBox(m_id))
        hint->setText(text);
}

void RichTextEditor::scheduleWrite()
{
    m_write.start(writeDelayMs, this);
    // Quitting ends the event loop before a pending write would run.
    if (!m_watchesQuit && QCoreApplication::instance()) {
        m_watchesQuit = true;
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            if (writePending())
                commit();
        });
    }
}

void RichTextEditor::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_write.timerId()) {
        commit();
        return;
    }
    if (event->timerId() == m_hint.timerId()) {
        m_hint.stop();
        readHint();
        return;
    }
    QWidget::timerEvent(event);
}

void RichTextEditor::edited()
{
    scheduleWrite();
    if (!m_focused)
        return;
    if (!m_editing)
        beginEditing();
    if (!m_hint.isActive())
        m_hint.start(0, this);
}

void RichTextEditor::readHint()
{
    if (!m_focused || !m_view)
        return;
    // Only the current line is read while typing.
    const QTextCursor cursor = m_view->textCursor();
    const int at = std::min(cursor.selectionStart(), m_view->document()->characterCount() - 1);
    const QString line = m_view->document()->findBlock(at).text();
    setHint(m_model ? shorthandHint(line, Clock::now(), m_model->calendar()) : std::nullopt);
}

void RichTextEditor::beginEditing()
{
    m_editing = true;
}

void RichTextEditor::endEditing()
{
    m_focused = false;
    m_hint.stop();
    if (writePending())
        commit();
    if (!m_editing)
        return;
    m_editing = false;
    // The keyboard may be leaving because the window is being torn down: what could reach back
    // into it (the hint it shows, a reminder that syncs the desk) waits for the next turn, and
    // goes with this view if it goes.
    QTimer::singleShot(0, this, [this] {
        setHint(std::nullopt);
        shorthandPass();
    });
}

void RichTextEditor::shorthandPass()
{
    if (!m_model || !m_document)
        return;
    const QDateTime now = Clock::now();
    const Calendar& calendar = m_model->calendar();
    QTextDocument* document = m_document;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString line = block.text();
        if (m_before.contains(line))
            continue;
        const std::optional<When> when = shorthandWhen(line, now, calendar);
        if (!when)
            continue;
        qsizetype lead = 0;
        while (lead < line.size() && (line.at(lead) == u' ' || line.at(lead) == u'\t'))
            ++lead;
        const QString replacement = line.left(lead) + when->rest.trimmed();
        QTextCursor cursor(block);
        cursor.beginEditBlock();
        if (const std::optional<QList<std::pair<qsizetype, qsizetype>>> removed = removedRuns(line, replacement)) {
            // Only the shorthand goes: every character that stays keeps its format.
            for (auto run = removed->crbegin(); run != removed->crend(); ++run) {
                cursor.setPosition(block.position() + int(run->first));
                cursor.setPosition(block.position() + int(run->first + run->second), QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            }
        } else {
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.insertText(replacement);
        }
        cursor.endEditBlock();
        commit();
        if (Sticky* sticky = m_model->sticky(m_id))
            m_model->reminderOps().applyShorthandReminder(*sticky, *when, tagsOf(line));
        return;
    }
}

std::optional<QList<std::pair<qsizetype, qsizetype>>> RichTextEditor::removedRuns(const QString& text, const QString& kept)
{
    QList<std::pair<qsizetype, qsizetype>> removed;
    qsizetype next = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (next < kept.size() && text.at(i) == kept.at(next)) {
            ++next;
            continue;
        }
        if (!removed.isEmpty() && removed.last().first + removed.last().second == i)
            ++removed.last().second;
        else
            removed.append({i, 1});
    }
    if (next != kept.size())
        return std::nullopt;
    return removed;
}

std::optional<When> RichTextEditor::shorthandWhen(const QString& text, const QDateTime& now, const Calendar& calendar)
{
    static const Regex tags(QStringLiteral("#\\w+"));
    When when = Shorthand::parseWhen(tags.replaceAll(text, QString()), now, calendar);
    if (!when.hasWhen())
        return std::nullopt;
    return when;
}

std::optional<QString> RichTextEditor::shorthandHint(const QString& text, const QDateTime& now, const Calendar& calendar)
{
    const std::optional<When> when = shorthandWhen(text, now, calendar);
    if (!when)
        return std::nullopt;
    return Shorthand::summary(*when, now, calendar, calendar.locale());
}

std::optional<RichTextEditor::ShorthandLine> RichTextEditor::parseShorthandLine(const QString& text, const QDateTime& now,
                                                                              const Calendar& calendar)
{
    std::optional<When> when = shorthandWhen(text, now, calendar);
    if (!when)
        return std::nullopt;
    return ShorthandLine{when->rest, *when, tagsOf(text)};
}

QStringList RichTextEditor::tagsOf(const QString& text)
{
    QStringList tags;
    for (const Regex::Match& match : tagPattern().allMatches(text))
        tags << match.text(text, 1);
    return tags;
}

bool RichTextEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (m_view && watched == m_view) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (!m_focused) {
                m_focused = true;
                m_editing = false;
                const QStringList lines = storedText(*m_document).split(QLatin1Char('\n'));
                m_before = QSet<QString>(lines.begin(), lines.end());
            }
            break;
        case QEvent::FocusOut:
            // A menu opened over the text leaves the editing going on.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && m_focused)
                endEditing();
            break;
        case QEvent::Hide:
            // The window is hiding, closing or going with its desk set: what was typed is written now.
            if (writePending())
                commit();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RichTextEditor::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new appearance gives the paper colour another ink.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        const QColor ink = currentInk();
        if (m_lastInk != ink)
            applyInk(ink);
    }
}

void RichTextEditor::paintEvent(QPaintEvent* event)
{
    if (m_view)
        return;
    // As the view draws its text: the document in the text area, in the ink.
    layOutResting();
    const QRect area = textArea();
    QPainter painter(this);
    painter.setClipRect(area);
    painter.translate(area.topLeft());
    QPalette palette = this->palette();
    const QColor ink = m_lastInk.value_or(currentInk());
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, ink);
        palette.setColor(group, QPalette::Base, Qt::transparent);
    }
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette;
    const QRect dirty = event->rect().translated(-area.topLeft());
    context.clip = QRectF(dirty);
    QTextDocument& document = restingText();
    painter.save();
    if (dirty.isValid())
        painter.setClipRect(dirty, Qt::IntersectClip);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
    if (document.isEmpty())
        RichTextView::drawPlaceholder(painter, QRectF(QPointF(), QSizeF(area.size())), placeholderText, roundedSystemFont(), ink);
}

void RichTextEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_view && isVisible() && layOutResting())
        makeView();
}

void RichTextEditor::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_view && layOutResting())
        makeView();
}

void RichTextEditor::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    makeView();
    m_view->setFocus(event->reason());
}

void RichTextEditor::forward(QWidget* target, QEvent& copy, QEvent* original)
{
    // An event the view ignores travels on to the view's parents, this editor first (which lets
    // it pass while m_forwarding is set): the copy has been offered to all of them, so the
    // original stops here.
    m_forwarding = true;
    QCoreApplication::sendEvent(target, &copy);
    m_forwarding = false;
    original->accept();
}

void RichTextEditor::forwardMouse(QMouseEvent* event)
{
    // A press that came before the pointer was seen over the sticky: the view takes it, and what
    // follows of the same press, as if it had been there all along.
    if (m_forwarding) {
        event->ignore();
        return;
    }
    makeView();
    QWidget* target = m_view->viewport();
    QMouseEvent forwarded(event->type(), target->mapFrom(this, event->position()), event->scenePosition(),
        event->globalPosition(), event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    forward(target, forwarded, event);
}

void RichTextEditor::mousePressEvent(QMouseEvent* event)
{
    forwardMouse(event);
}

void RichTextEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (m_view)
        forwardMouse(event);
    else
        event->ignore();
}

void RichTextEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_view)
        forwardMouse(event);
    else
        event->ignore();
}

void RichTextEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    forwardMouse(event);
}

void RichTextEditor::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_forwarding) {
        event->ignore();
        return;
    }
    makeView();
    QWidget* target = m_view->viewport();
    QContextMenuEvent forwarded(event->reason(), target->mapFrom(this, event->pos()), event->globalPos(), event->modifiers());
    forward(target, forwarded, event);
}

namespace {

// A drag the view refuses travels on to its parents, the editor among them (see forward()).
template <typename Drag>
void forwardDrag(Drag* event, QWidget* from, QWidget* target, bool& forwarding)
{
    if (forwarding) {
        event->ignore();
        return;
    }
    Drag forwarded(target->mapFrom(from, event->position()).toPoint(), event->possibleActions(), event->mimeData(),
        event->buttons(), event->modifiers());
    forwarding = true;
    QCoreApplication::sendEvent(target, &forwarded);
    forwarding = false;
    event->setDropAction(forwarded.dropAction());
    event->setAccepted(forwarded.isAccepted());
}

} // namespace

void RichTextEditor::dragEnterEvent(QDragEnterEvent* event)
{
    makeView();
    forwardDrag(event, this, m_view->viewport(), m_forwarding);
}

void RichTextEditor::dragMoveEvent(QDragMoveEvent* event)
{
    makeView();
    forwardDrag(event, this, m_view->viewport(), m_forwarding);
}

void RichTextEditor::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (m_view && !m_forwarding) {
        QDragLeaveEvent forwarded;
        m_forwarding = true;
        QCoreApplication::sendEvent(m_view->viewport(), &forwarded);
        m_forwarding = false;
    }
    event->accept();
}

void RichTextEditor::dropEvent(QDropEvent* event)
{
    makeView();
    forwardDrag(event, this, m_view->viewport(), m_forwarding);
}
