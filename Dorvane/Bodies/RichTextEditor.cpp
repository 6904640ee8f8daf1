#include "Bodies/RichTextEditor.h"

#include "Calendar.h"
#include "Model/AppModel.h"
#include "Model/HintBox.h"
#include "Model/StickyText.h"
#include "Regex.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"
#include "UI/PanelUI.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTextBlock>
#include <QTextCursor>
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

} // namespace

RichTextEditor::RichTextEditor(const QUuid& stickyID, PanelUI& ui, RichTextView::ActionsMenu actionsMenu, QWidget* parent)
    : QWidget(parent), m_id(stickyID), m_model(&AppModel::shared()), m_ui(&ui)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new RichTextView(this);
    layout->addWidget(m_view);
    m_view->setPlaceholder(placeholderText);
    m_view->setSticky(stickyID);
    m_view->setActionsMenu(std::move(actionsMenu));
    m_view->setAccessibleName(QStringLiteral("Sticky text"));
    QFont font = roundedSystemFont();
    font.setPointSizeF(m_view->pointSizeFor(designFontSize));
    m_view->document()->setDefaultFont(font);
    m_view->installEventFilter(this);

    load();
    m_view->setUndoHistory(m_model->undoManager());
    applyInk(currentInk());

    m_write.setSingleShot(true);
    m_write.setInterval(writeDelayMs);
    connect(&m_write, &QTimer::timeout, this, &RichTextEditor::commit);
    connect(m_view, &QTextEdit::textChanged, this, &RichTextEditor::edited);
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
    followFocusRequests(ui, this, [this] { focusText(); });
    // Quitting ends the event loop before a pending write would run.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            if (writePending())
                commit();
        });
}

RichTextEditor::~RichTextEditor()
{
    // Typed right before the window went: written now, never dropped.
    if (writePending())
        commit();
    m_view->removeEventFilter(this);
    disconnect(m_view, nullptr, this, nullptr);
}

void RichTextEditor::load()
{
    const Sticky* sticky = m_model ? m_model->sticky(m_id) : nullptr;
    if (!sticky)
        return;
    RichText text = sticky->attributedText();
    // The ink colours every character; sizes are the design's points, shown as pixels.
    for (RichTextRun& run : text.runs) {
        run.color.reset();
        if (run.fontSize)
            run.fontSize = m_view->pointSizeFor(*run.fontSize);
    }
    m_view->replaceContent([&](QTextDocument& document) {
        text.toDocument(document);
        // What is typed into an empty text takes the sticky's font.
        if (document.isEmpty()) {
            QTextCharFormat typing;
            typing.setFontFamilies(QStringList{roundedSystemFont().family()});
            typing.setFontPointSize(m_view->pointSizeFor(designFontSize));
            QTextCursor(&document).setBlockCharFormat(typing);
        }
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            if (block.blockFormat().lineHeightType() != QTextBlockFormat::SingleHeight)
                continue;
            QTextBlockFormat format = block.blockFormat();
            format.setLineHeight(lineHeightPercent, QTextBlockFormat::ProportionalHeight);
            QTextCursor(block).setBlockFormat(format);
        }
    });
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
    // The ink is the view's text colour, never a character format: recolouring touches no
    // history and writes nothing.
    QPalette palette = m_view->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Text, ink);
        palette.setColor(group, QPalette::Base, Qt::transparent);
    }
    m_view->setPalette(palette);
    m_lastInk = ink;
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
    if (!m_view->hasFocus() && !writePending() && storedText(*m_view->document()) != sticky->plainText())
        load();
}

void RichTextEditor::focusText()
{
    m_view->setFocus(Qt::OtherFocusReason);
    QTextCursor end(m_view->document());
    end.movePosition(QTextCursor::End);
    m_view->setTextCursor(end);
}

void RichTextEditor::commit()
{
    m_write.stop();
    Sticky* sticky = m_model ? m_model->sticky(m_id) : nullptr;
    if (!sticky)
        return;
    RichText text = RichText::fromDocument(*m_view->document());
    for (RichTextRun& run : text.runs) {
        if (run.fontSize)
            run.fontSize = std::round(m_view->designPointsOf(*run.fontSize) * 2) / 2;
    }
    m_model->storeRichText(*sticky, text);
}

void RichTextEditor::setHint(const std::optional<QString>& text)
{
    if (!m_model)
        return;
    if (HintBox* hint = m_model->hintBox(m_id))
        hint->setText(text);
}

void RichTextEditor::edited()
{
    m_write.start();
    if (!m_focused)
        return;
    if (!m_editing)
        beginEditing();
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
    if (!m_model)
        return;
    const QDateTime now = Clock::now();
    const Calendar& calendar = m_model->calendar();
    QTextDocument* document = m_view->document();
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
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(replacement);
        commit();
        if (Sticky* sticky = m_model->sticky(m_id))
            m_model->applyShorthandReminder(*sticky, *when, tagsOf(line));
        return;
    }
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
    if (watched == m_view) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (!m_focused) {
                m_focused = true;
                m_editing = false;
                const QStringList lines = storedText(*m_view->document()).split(QLatin1Char('\n'));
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
