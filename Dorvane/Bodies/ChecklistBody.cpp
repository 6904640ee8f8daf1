/*
 * Shows one sticky's checklist as an editable title, an optional meet line and a column of rows,
 * and keeps them in step with the model. User actions go to the model's operations on a sticky
 * looked up by id at that moment; the attribute change comes back through the watch and updates
 * the widgets. Rows are kept by item id beside a record of what each last showed, so a change
 * touches only the rows that differ. Shorthand typed in a row is previewed as a hint during typing
 * and applied when the row is submitted or loses the keyboard.
 */
#include "Bodies/ChecklistBody.h"

#include "Bodies/RichTextEditor.h"
#include "Checklist.h"
#include "Model/AppModel.h"
#include "Model/ChecklistOperations.h"
#include "Model/HintBox.h"
#include "Model/StickyOps.h"
#include "Store/Clock.h"
#include "Store/Sticky.h"
#include "UI/BodyScroll.h"
#include "UI/FloatingPanel.h"
#include "UI/InkCheck.h"
#include "UI/PanelUI.h"
#include "UI/RowOrder.h"
#include "UI/RowTextField.h"
#include "UI/StickyWatch.h"
#include "UI/SymbolLabel.h"
#include "UI/Theme.h"
#include "UI/TodoRow.h"
#include "UuidKey.h"

#include <QEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr qreal meetOpacity = 0.65;
constexpr qreal placeholderOpacity = 0.45;

// The "done/total" text of the item at i, such as "2/5" for two done of five; none where
// Checklist::progress gives no count, which is not the same as "0/0".
std::optional<QString> progressText(const QList<CheckItem>& items, int i)
{
    const std::optional<Checklist::Progress> progress = Checklist::progress(items, i);
    if (!progress)
        return std::nullopt;
    return QString::number(progress->done) + QStringLiteral("/") + QString::number(progress->total);
}

// Adds the id; false when it was there already.
bool firstTime(UuidSet& seen, const QUuid& id)
{
    if (seen.contains(id))
        return false;
    seen.insert(id);
    return true;
}

} // namespace

ChecklistBody::ChecklistBody(AppModel& model, const QUuid& stickyID, PanelUI& ui, QWidget* parent)
    : QWidget(parent), m_id(stickyID), m_model(model), m_ui(&ui)
{
    m_scroll = fillWithScroll(*this);

    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    content->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(content);
    // Rows reach a little further left than the text: their circles take clicks beside them.
    stack->setContentsMargins(sideInset - TodoRow::leadingSlack, 2, sideInset, 8);
    stack->setSpacing(0);

    auto* meetBox = new QWidget(content);
    auto* meetLayout = new QVBoxLayout(meetBox);
    meetLayout->setContentsMargins(TodoRow::leadingSlack, 0, 0, 2);
    m_meet = new SymbolLabel(QStringLiteral("calendar"), QString(), SymbolLabel::captionFont(), meetOpacity, meetBox);
    meetLayout->addWidget(m_meet, 0, Qt::AlignLeft);
    // Stays hidden until syncTitle finds a meet on the sticky.
    meetBox->hide();
    stack->addWidget(meetBox);

    m_title = new QLineEdit(content);
    m_title->setPlaceholderText(QStringLiteral("List"));
    m_title->setFrame(false);
    m_title->setFont(Theme::systemFont(14, QFont::DemiBold));
    m_title->setAccessibleName(QStringLiteral("List title"));
    auto* titleBox = new QHBoxLayout;
    titleBox->setContentsMargins(TodoRow::leadingSlack, 0, 0, 4);
    titleBox->addWidget(m_title);
    stack->addLayout(titleBox);

    m_rowStack = new QVBoxLayout;
    m_rowStack->setSpacing(0);
    m_rowStack->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(m_rowStack);
    stack->addStretch(1);
    m_scroll->setWidget(content);
    // The scroll area fills its content by default; the paper shows through.
    content->setAutoFillBackground(false);

    const QUuid id = stickyID;
    // textEdited fires for typing only, not for setText, so syncTitle can refresh the field
    // without writing the title back to the model.
    connect(m_title, &QLineEdit::textEdited, this, [this, id](const QString& text) {
        AppModel& model = m_model;
        if (Sticky* sticky = model.sticky(id))
            ChecklistOperations::setTitle(model, *sticky, text);
    });
    StickyWatch::watch(m_model, id, this, [this](int attribute) {
        switch (attribute) {
        case Sticky::Attr::itemsData:
            // While rowEdited writes, the field already holds the new text, so its own change
            // coming back needs no sync; rowEdited updates the record of shown items itself.
            if (!m_writing)
                sync();
            break;
        case Sticky::Attr::listTitle:
        case Sticky::Attr::meet:
            syncTitle();
            break;
        case Sticky::Attr::colorRaw:
            applyColours();
            break;
        default:
            break;
        }
    });
    connect(&PanelNotices::shared(), &PanelNotices::emptyRowBackspace, this, &ChecklistBody::emptyRowBackspace);
    followFocusRequests(ui, this, [this] { focusLastRow(); });
    // The first fill uses the same functions as later changes. Colours come last because
    // applyColours goes through m_rows, which sync has filled by then.
    syncTitle();
    sync();
    applyColours();
}

ChecklistBody::~ChecklistBody() = default;

// m_rows finds a row by id but says nothing of its place; m_order holds the order on screen, so
// the list is built from that.
QList<TodoRow*> ChecklistBody::rows() const
{
    QList<TodoRow*> out;
    out.reserve(m_order.size());
    for (const QUuid& id : m_order)
        out << m_rows.value(id);
    return out;
}

TodoRow* ChecklistBody::makeRow(const CheckItem& item)
{
    const Sticky* sticky = m_model.sticky(m_id);
    auto* row = new TodoRow(sticky ? sticky->color() : PaperColor::lemon);
    const QUuid id = item.id;
    // The handlers keep the item's id, not its index, because indexes shift when rows are added,
    // removed or moved. The click looks up the current index and does nothing if the item has
    // gone.
    connect(row->check(), &QAbstractButton::clicked, this, [this, id] {
        AppModel& model = m_model;
        Sticky* sticky = model.sticky(m_id);
        if (!sticky)
            return;
        if (const std::optional<qsizetype> index = ChecklistOperations::indexOf(sticky->items(), id))
            model.stickyOps().toggleItem(*sticky, *index);
    });
    RowTextField* field = row->field();
    connect(field, &RowTextField::edited, this, [this, id](const QString& text) { rowEdited(id, text); });
    connect(field, &RowTextField::submitted, this, [this, id] { rowSubmitted(id); });
    connect(field, &RowTextField::indentRequested, this, [this, id](int delta) { rowIndent(id, delta); });
    connect(field, &RowTextField::focusEntered, this, [this, id] { m_focused = id; });
    connect(field, &RowTextField::focusLeft, this, [this, id] { rowFocusLeft(id); });
    return row;
}

// Brings the rows in line with the sticky's items in two passes: first which rows exist and in
// what order, skipped when the ids are unchanged, then the content of each row that differs from
// what it last showed. Without a sticky the rows stay as they are.
void ChecklistBody::sync()
{
    const Sticky* sticky = m_model.sticky(m_id);
    if (!sticky)
        return;
    const QList<CheckItem> items = sticky->items();
    QList<QUuid> order;
    order.reserve(items.size());
    UuidSet seen;
    seen.reserve(items.size());
    for (const CheckItem& item : items) {
        // Damaged data may repeat an id: the first row with it shows.
        if (!seen.contains(item.id)) {
            seen.insert(item.id);
            order << item.id;
        }
    }

    if (order != m_order) {
        for (auto it = m_rows.begin(); it != m_rows.end();) {
            if (seen.contains(it.key())) {
                ++it;
                continue;
            }
            // The key press that removed it may still be on its way to it.
            TodoRow* gone = it.value();
            m_rowStack->removeWidget(gone);
            gone->hide();
            gone->deleteLater();
            // Both records go with the row, so an id that comes back later finds nothing recorded
            // and its new row is filled completely.
            m_shown.remove(it.key());
            m_progress.remove(it.key());
            it = m_rows.erase(it);
        }
        for (qsizetype i = 0; i < order.size(); ++i) {
            TodoRow* row = m_rows.value(order[i]);
            if (!row) {
                row = makeRow(items[i]);
                m_rows.insert(order[i], row);
            }
            placeRow(*m_rowStack, int(i), row);
        }
        m_order = order;
    }

    // Fewer ids than items means an id occurs twice. With ids A, A, B there are 3 items but 2 ids,
    // and firstTime skips the second A, which would otherwise overwrite the row the first one
    // filled. Without repeats the set is not needed and stays empty.
    const bool repeats = order.size() != items.size();
    UuidSet updated;
    for (int i = 0; i < items.size(); ++i) {
        const CheckItem& item = items[i];
        TodoRow* row = m_rows.value(item.id);
        if (!row || (repeats && !firstTime(updated, item.id)))
            continue;
        auto shown = m_shown.find(item.id);
        if (shown == m_shown.end() || *shown != item) {
            // The text is set only when it differs, so a change to the tick or indent leaves the
            // field and its caret alone.
            if (row->field()->text() != item.text)
                row->field()->setText(item.text);
            row->setDone(item.done);
            row->setIndent(item.indent);
            row->check()->setAccessibleName(TodoRow::checkLabel(item.done, item.text));
            m_shown.insert(item.id, item);
        }
        // Progress is compared apart from the item, since it is worked out from the whole list and
        // can change while this item does not. A missing entry means it was never set on the row,
        // whereas an entry holding no value means the row is known to show none.
        const std::optional<QString> progress = progressText(items, i);
        auto known = m_progress.find(item.id);
        if (known == m_progress.end() || *known != progress) {
            row->setProgress(progress);
            m_progress.insert(item.id, progress);
        }
    }
}

void ChecklistBody::syncTitle()
{
    const Sticky* sticky = m_model.sticky(m_id);
    if (!sticky)
        return;
    // The title being typed is not interrupted by its own write coming back.
    if (!m_title->hasFocus() && m_title->text() != sticky->listTitle())
        m_title->setText(sticky->listTitle());
    const std::optional<QString> meet = sticky->meet();
    m_meet->setText(meet.value_or(QString()));
    // Hides the box around the label, not just the label, so the box's bottom margin leaves no gap
    // above the title.
    m_meet->parentWidget()->setVisible(meet.has_value());
}

void ChecklistBody::applyColours()
{
    const Sticky* sticky = m_model.sticky(m_id);
    if (!sticky)
        return;
    const PaperColor color = sticky->color();
    const Theme::DynamicColor ink = inkColor(color);
    const QColor resolved = ink.resolve(Theme::appearanceOf(this));
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::Text, resolved);
    QColor placeholder = resolved;
    placeholder.setAlphaF(float(placeholderOpacity));
    palette.setColor(QPalette::PlaceholderText, placeholder);
    palette.setColor(QPalette::Base, Qt::transparent);
    // The palette is set on the title, not on this widget, so it does not raise the PaletteChange
    // here that changeEvent answers by calling this function again.
    m_title->setPalette(palette);
    m_meet->setInk(ink);
    for (TodoRow* row : std::as_const(m_rows))
        row->setColor(color);
}

void ChecklistBody::setHint(const std::optional<QString>& text)
{
    if (HintBox* hint = m_model.hintBox(m_id))
        hint->setText(text);
}

void ChecklistBody::rowEdited(const QUuid& id, const QString& text)
{
    AppModel& model = m_model;
    Sticky* sticky = model.sticky(m_id);
    if (!sticky)
        return;
    // The flag covers just the write, so changes from elsewhere still reach sync.
    m_writing = true;
    const bool written = ChecklistOperations::setRowText(model, *sticky, id, text);
    m_writing = false;
    if (written) {
        // Since sync was skipped, the record is brought up to date here; otherwise the next sync
        // would compare the item with the old text and treat the row as changed.
        auto shown = m_shown.find(id);
        if (shown != m_shown.end()) {
            shown->text = text;
            if (TodoRow* row = m_rows.value(id))
                row->check()->setAccessibleName(TodoRow::checkLabel(shown->done, text));
        }
    }
    // Typing only previews the shorthand; shorthandPass is what applies it.
    setHint(RichTextEditor::shorthandHint(text, Clock::now(), model.calendar()));
}

// Takes the preview hint away, then applies the shorthand in the row's stored text, if it has any:
// the remaining text, the time and the tags go to the model in one call. It may run a turn after
// the row lost focus, so the sticky and the item are looked up again and either may be gone.
void ChecklistBody::shorthandPass(const QUuid& id)
{
    setHint(std::nullopt);
    AppModel& model = m_model;
    Sticky* sticky = model.sticky(m_id);
    if (!sticky)
        return;
    const QList<CheckItem> items = sticky->items();
    const std::optional<qsizetype> index = ChecklistOperations::indexOf(items, id);
    if (!index)
        return;
    const std::optional<RichTextEditor::ShorthandLine> line =
        RichTextEditor::parseShorthandLine(items[*index].text, Clock::now(), model.calendar());
    if (!line)
        return;
    ChecklistOperations::applyRowShorthand(model, *sticky, id, line->rest, line->when, line->tags);
}

void ChecklistBody::rowSubmitted(const QUuid& id)
{
    // Shorthand is applied before the new item is added below. The sticky is looked up only
    // afterwards, so no pointer is held across that change.
    shorthandPass(id);
    AppModel& model = m_model;
    Sticky* sticky = model.sticky(m_id);
    if (!sticky)
        return;
    const std::optional<QUuid> added = ChecklistOperations::addItem(model, *sticky, id);
    if (!added)
        return;
    const QUuid fresh = *added;
    // Focus moves on the next turn, once the Return press has been dealt with; if the new item has
    // no row by then, focusRow does nothing.
    QTimer::singleShot(0, this, [this, fresh] { focusRow(fresh); });
}

void ChecklistBody::rowIndent(const QUuid& id, int delta)
{
    AppModel& model = m_model;
    if (Sticky* sticky = model.sticky(m_id))
        ChecklistOperations::indent(model, *sticky, id, delta);
}

void ChecklistBody::rowFocusLeft(const QUuid& id)
{
    // If another row has already become the focused one, this late report must neither clear it
    // nor start a shorthand pass.
    if (m_focused != id)
        return;
    m_focused.reset();
    // The keyboard may be leaving because the window is going: the reminder waits for the next
    // turn, and goes with this body if it goes.
    QTimer::singleShot(0, this, [this, id] { shorthandPass(id); });
}

void ChecklistBody::emptyRowBackspace(const QUuid& stickyID)
{
    // The notice is shared by all checklist bodies, so each acts only on its own sticky's id, and
    // only while one of its rows is focused.
    if (stickyID != m_id || !m_focused)
        return;
    AppModel& model = m_model;
    Sticky* sticky = model.sticky(m_id);
    if (!sticky)
        return;
    // The operation names the row to move to; when it gives none, the focus is left as it is.
    const std::optional<QUuid> next = ChecklistOperations::deleteEmptyItem(model, *sticky, *m_focused);
    if (next)
        focusRow(*next);
}

void ChecklistBody::focusRow(const QUuid& id)
{
    TodoRow* row = m_rows.value(id);
    if (!row)
        return;
    RowTextField* field = row->field();
    field->setFocus(Qt::OtherFocusReason);
    QTextCursor end = field->textCursor();
    end.movePosition(QTextCursor::End);
    field->setTextCursor(end);
    // Set here too, because a field in an inactive window gets no focus event until the window is
    // activated, and emptyRowBackspace relies on this id.
    m_focused = id;
    m_scroll->ensureWidgetVisible(row, 0, 8);
}

void ChecklistBody::focusLastRow()
{
    // An empty list has no last row to ask for, so the focus request is then ignored.
    if (!m_order.isEmpty())
        focusRow(m_order.last());
}

void ChecklistBody::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new appearance resolves the ink again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColours();
}
