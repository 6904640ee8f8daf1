/*
 * Draws the model's Today list as rows and sends each user action back to the model instead of
 * editing the rows. Ticking, removing and adding go through TodayOps; the model's signals then
 * lead to rebuild(), which replaces every row and refreshes the count and ring. m_rows maps a
 * line's uuid to its current row. Separately, m_adding decides whether the Add button or the text
 * field is visible, and showAddArea() must run after each change to it.
 */
#include "Planning/TodayWidget.h"

#include "Model/AppModel.h"
#include "Model/TodayOps.h"
#include "Planning/WidgetChrome.h"
#include "Store/ModelContext.h"
#include "Store/TodayItem.h"
#include "UI/ActionItem.h"
#include "UI/FloatingPanel.h"
#include "UI/Indicators.h"
#include "UI/StickyMenus.h"
#include "UI/Theme.h"
#include "UI/ThemedLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The add field: Return commits, Escape cancels.
class AddField : public QLineEdit {
public:
    // The two callbacks are called without a check, so both must be set.
    AddField(std::function<void()> commit, std::function<void()> cancel, QWidget* parent)
        : QLineEdit(parent), m_commit(std::move(commit)), m_cancel(std::move(cancel))
    {
        setFrame(false);
        setAttribute(Qt::WA_MacShowFocusRect, false);
        setPlaceholderText(QStringLiteral("Add for today…"));
        setFont(Theme::bodyFont());
        setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Covers the main Return key and the keypad's Enter. Returning without the base call keeps
        // the key from QLineEdit, and as the event stays accepted it does not travel on to the
        // parent widgets; Escape below works the same way.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            m_commit();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            m_cancel();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    std::function<void()> m_commit;
    std::function<void()> m_cancel;
};

} // namespace

TodayWidget::TodayWidget(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(8);
    m_header = new WidgetHeader(QStringLiteral("sun.max"), Theme::orange(), QStringLiteral("Today"), header);
    headerLayout->addWidget(m_header, 0, Qt::AlignVCenter);
    headerLayout->addStretch(1);
    m_count = new ThemedLabel(&Theme::textSecondary(), header);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(Theme::systemFont(11));
    headerLayout->addWidget(m_count, 0, Qt::AlignVCenter);
    m_ring = new ProgressRing(0, 4, Theme::orange(), header);
    m_ring->setFixedSize(32, 32);
    headerLayout->addWidget(m_ring, 0, Qt::AlignVCenter);
    layout->addWidget(header);
    layout->addSpacing(6);

    m_rowsBox = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    layout->addWidget(m_rowsBox);

    m_addButton = new WidgetButton(QStringLiteral("plus"), QStringLiteral("Add"),
                                   WidgetButton::Look{Theme::systemFont(12), Theme::textSecondary(), {}, 0, 0, 0, 12}, this);
    // The member is declared as a plain QWidget, so it is cast back to reach the clicked signal;
    // the object was created as a WidgetButton just above.
    connect(static_cast<WidgetButton*>(m_addButton), &QAbstractButton::clicked, this, &TodayWidget::startAdding);
    m_fieldBox = new QWidget(this);
    auto* fieldLayout = new QVBoxLayout(m_fieldBox);
    fieldLayout->setContentsMargins(0, 4, 0, 4);
    m_field = new AddField([this] { commit(); }, [this] { cancel(); }, m_fieldBox);
    fieldLayout->addWidget(m_field);
    layout->addSpacing(4);
    // The button and the field box follow each other in the same column. Only one is visible at a
    // time, so the field appears in the button's place.
    layout->addWidget(m_addButton, 0, Qt::AlignLeft);
    layout->addWidget(m_fieldBox);
    m_fieldBox->hide();

    connect(&m_model, &AppModel::todayChanged, this, &TodayWidget::rebuild);
    // Lines ticked elsewhere (the widget extension, the weekly reset) change without a new list.
    connect(&m_model.context(), &ModelContext::objectChanged, this, [this](PersistentObject* object, int) {
        // Other entities are ignored, and so are further line changes while a rebuild is queued.
        // Resetting ten lines in one turn therefore costs one queued rebuild.
        if (&object->entity() != &TodayItem::entity() || m_rebuildPending)
            return;
        m_rebuildPending = true;
        // With this widget as the timer's context, the call is dropped if the widget is destroyed
        // first.
        QTimer::singleShot(0, this, [this] {
            // Cleared first, so a change that arrives during rebuild() can queue the next one.
            m_rebuildPending = false;
            rebuild();
        });
    });
    rebuild();
}

QString TodayWidget::draft() const
{
    return m_field->text();
}

void TodayWidget::setDraft(const QString& text)
{
    // Only fills the field; it does not open it.
    m_field->setText(text);
}

void TodayWidget::startAdding()
{
    m_adding = true;
    // The field box has to be visible before the focus call below, since a hidden widget cannot
    // take the keyboard at once. The window is brought forward only if it is already showing, so
    // this never opens a hidden card.
    showAddArea();
    // Typing goes straight into the field: the card's window takes the keyboard for it.
    if (auto* panel = qobject_cast<FloatingPanel*>(window()); panel && panel->isVisible())
        panel->makeKeyAndOrderFront();
    m_field->setFocus(Qt::OtherFocusReason);
}

void TodayWidget::commit()
{
    // The draft is read before the field is cleared, and the field is closed before the model is
    // called, so a rebuild set off by the new line finds the add area already settled.
    const QString text = m_field->text();
    m_field->clear();
    m_adding = false;
    showAddArea();
    // The model trims spaces and tabs and adds nothing for a blank line.
    m_model.todayOps().addTodayItem(text);
}

void TodayWidget::cancel()
{
    m_field->clear();
    m_adding = false;
    showAddArea();
}

void TodayWidget::showAddArea()
{
    // Both visibilities come from m_adding, so the button and the field cannot be shown together.
    m_addButton->setVisible(!m_adding);
    m_fieldBox->setVisible(m_adding);
}

QString TodayWidget::countText() const
{
    const QList<TodayItem*>& today = m_model.today();
    const auto done = std::count_if(today.cbegin(), today.cend(), [](const TodayItem* item) { return item->done(); });
    // With three lines and one ticked this reads "1 of 3"; an empty list reads "0 of 0".
    return QStringLiteral("%1 of %2").arg(done).arg(today.size());
}

double TodayWidget::progress() const
{
    const QList<TodayItem*>& today = m_model.today();
    // An empty list would otherwise divide zero by zero.
    if (today.isEmpty())
        return 0;
    const auto done = std::count_if(today.cbegin(), today.cend(), [](const TodayItem* item) { return item->done(); });
    // Converted before dividing, as whole numbers would drop the fraction: 1 of 4 must give 0.25,
    // not 0.
    return double(done) / double(today.size());
}

CheckCircle* TodayWidget::circle(const QUuid& id) const
{
    QWidget* line = row(id);
    // rebuild() puts one circle in each row, so the search by type is enough. An id without a row
    // gives null.
    return line ? line->findChild<CheckCircle*>() : nullptr;
}

WidgetText* TodayWidget::rowText(const QUuid& id) const
{
    QWidget* line = row(id);
    return line ? line->findChild<WidgetText*>() : nullptr;
}

void TodayWidget::removeLine(const QUuid& id)
{
    for (TodayItem* item : m_model.today()) {
        // The item is searched for afresh, so an id whose line has already gone does nothing. The
        // return straight after the removal matters, because the list being looped over may have
        // changed.
        if (item->uuid() == id) {
            m_model.todayOps().removeTodayItem(*item);
            return;
        }
    }
}

void TodayWidget::rebuild()
{
    m_count->setText(countText());
    m_ring->setProgress(progress());
    // A row may be the sender of the tick that got here: old rows go on the next turn.
    for (QWidget* old : std::as_const(m_rows)) {
        // Hidden and taken out of the layout now, so old and new rows never share the space while
        // the old ones wait to be deleted.
        old->hide();
        m_rowsLayout->removeWidget(old);
        old->deleteLater();
    }
    // Emptied before refilling, so row() cannot return a widget that is about to be deleted.
    m_rows.clear();
    for (TodayItem* item : m_model.today()) {
        // The handlers below keep this uuid and not the item pointer, since the item may be gone
        // by the time they run.
        const QUuid id = item->uuid();
        const bool done = item->done();
        auto* line = new QWidget(m_rowsBox);
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 4, 0, 4);
        lineLayout->setSpacing(10);
        auto* check = new CheckCircle(done, 16, Theme::orange(), Theme::textSecondary(), line);
        check->setAccessibleName(item->text());
        // Finds the item by uuid in the current list and stops after toggling it, as the list may
        // change during the call.
        connect(check, &QAbstractButton::clicked, this, [this, id] {
            for (TodayItem* current : m_model.today()) {
                if (current->uuid() == id) {
                    m_model.todayOps().toggleTodayItem(*current);
                    return;
                }
            }
        });
        lineLayout->addWidget(check, 0, Qt::AlignVCenter);
        auto* text = new WidgetText(item->text(), Theme::bodyFont(), done ? Theme::textSecondary() : Theme::text(), 2, line);
        text->setStruck(done);
        lineLayout->addWidget(text, 1);
        line->setAccessibleName(item->text());
        line->setAccessibleDescription(done ? QStringLiteral("done") : QStringLiteral("not done"));
        line->setContextMenuPolicy(Qt::CustomContextMenu);
        // Holding the line's pointer is sound here: the line is the sender, so the connection ends
        // when the line is destroyed.
        connect(line, &QWidget::customContextMenuRequested, this, [this, id, line](const QPoint& at) {
            // No loop of its own: the line can be rebuilt away while its menu is open (ticked
            // elsewhere), and takes the menu with it.
            auto* menu = new QMenu(line);
            // Without this, every closed menu would stay behind as a child of the line until the
            // next rebuild.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            auto* remove = new ActionItem(QStringLiteral("Remove"), [this, id] { removeLine(id); }, menu);
            remove->setIcon(symbolIcon(QStringLiteral("trash")));
            menu->addAction(remove);
            // popup() returns at once and wants screen coordinates, while the request gives a
            // point within the line.
            menu->popup(line->mapToGlobal(at));
        });
        // The visible order comes from the layout, filled in the model's order; m_rows is a hash
        // and has no order.
        m_rowsLayout->addWidget(line);
        m_rows.insert(id, line);
    }
    // A hidden box takes no room, so an empty list leaves no gap above the Add button.
    m_rowsBox->setVisible(!m_rows.isEmpty());
}
