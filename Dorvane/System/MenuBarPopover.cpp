/*
 * Builds a glass card with a capture field, a scrolling list of Today items, pads and desktop
 * sets, and a column of commands below. Model signals only mark it dirty; refresh() later discards
 * the rows and makes new ones, and a key stored on each row lets the focus return to its
 * successor. Size travels outwards: the list's height sets the scroll area's, the layout turns
 * that into the card's size, and reportSize() hands it to the owner. One event filter serves the
 * field, the rows and the list.
 */
#include "MenuBarPopover.h"

#include "Capture.h"
#include "Model/AppModel.h"
#include "Model/CaptureOps.h"
#include "Model/CapturePanelService.h"
#include "Model/DeskOps.h"
#include "Model/PadOps.h"
#include "Model/SettingsOpenerService.h"
#include "Store/Clock.h"
#include "Store/DesktopSet.h"
#include "Store/DeviceState.h"
#include "Store/HotKeyName.h"
#include "Store/Pad.h"
#include "Store/TodayItem.h"
#include "UI/AppIcon.h"
#include "UI/Components.h"
#include "UI/Icons.h"
#include "UI/Indicators.h"
#include "UI/KeyCaps.h"
#include "UI/Theme.h"
#include "UI/ThemedLabel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRowHeight = 26;

// A symbol drawn at a fixed size in a colour of the theme.
class FieldSymbol : public QWidget {
public:
    FieldSymbol(const QString& symbol, qreal size, const Theme::DynamicColor& color, QWidget* parent = nullptr)
        : QWidget(parent), m_symbol(symbol), m_size(size), m_color(color)
    {
        // The box is 1.4 times the symbol, rounded up to whole pixels: a 12-point symbol gives
        // 16.8 and so a 17-pixel square.
        setFixedSize(int(std::ceil(size * 1.4)), int(std::ceil(size * 1.4)));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is resolved at each paint, so a change of appearance needs a repaint and no
        // new widget.
        Icons::paint(painter, QRectF(rect()), m_symbol, m_size, m_color.resolve(Theme::appearanceOf(this)));
    }

private:
    QString m_symbol;
    qreal m_size;
    Theme::DynamicColor m_color;
};

// The field's rounded fill.
class FieldRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Theme::continuousRoundedRect(QRectF(rect()), 10),
                         Theme::controlFill().resolve(Theme::appearanceOf(this)));
    }
};

// One Today item: its tick circle and its text, the whole row one button.
class TodayRow : public QAbstractButton {
public:
    TodayRow(const QString& text, bool done, QWidget* parent = nullptr) : QAbstractButton(parent), m_done(done)
    {
        setText(text);
        setFont(Theme::bodyFont());
        setAccessibleName(text);
        setCheckable(false);
        auto* circle = new CheckCircle(done, 16, Theme::accent(), Theme::textSecondary(), this);
        // Clicks on the circle fall through to the row, which keeps the whole width one button.
        circle->setAttribute(Qt::WA_TransparentForMouseEvents);
        circle->move(4, (height() - 16) / 2);
        m_circle = circle;
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The taller of the circle and one text line, plus 8: a 20-pixel line gives 28, a 14-pixel
        // line gives 24 because the circle needs 16.
        setFixedHeight(std::max(16, QFontMetrics(font()).height()) + 8);
        // Reached by Tab and the arrows, never taken by a click.
        setFocusPolicy(Qt::TabFocus);
    }
    bool done() const { return m_done; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractButton::resizeEvent(event);
        // The constructor placed the circle before the row had its fixed height, so it is centred
        // again here on the real one.
        m_circle->move(4, (height() - m_circle->height()) / 2);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QFont shown = font();
        shown.setStrikeOut(m_done);
        painter.setFont(shown);
        const Theme::Appearance appearance = Theme::appearanceOf(this);
        painter.setPen((m_done ? Theme::textSecondary() : Theme::text()).resolve(appearance));
        // The text starts at 30: the circle's left offset of 4, its width of 16 and a gap of 10.
        // These must follow the numbers used for the circle in the constructor.
        const int left = 4 + 16 + 10;
        const QRect box = rect().adjusted(left, 0, -4, 0);
        painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
        if (hasFocus())
            paintFocusMark(painter, QRectF(rect()), 6, appearance);
    }

private:
    bool m_done;
    QWidget* m_circle = nullptr;
};

QLabel* plainLabel(const QString& text, const QFont& font, const Theme::DynamicColor& color, QWidget* parent)
{
    auto* label = new ThemedLabel(text, font, &color, parent);
    label->setWordWrap(false);
    return label;
}

QWidget* headerWithSpace(const QString& text, int above, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, above, 4, 0);
    layout->setSpacing(0);
    layout->addWidget(new SectionHeader(text, false, box));
    return box;
}

QWidget* divider(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->addWidget(new HairlineDivider(box));
    return box;
}

// Name of the dynamic property that holds a row's identity and also marks a widget as a row.
// Headers and dividers lack it, which is how the focus walk, the count of rows below and the event
// filter pass over them.
const char* const kRowKey = "dorvaneRowKey";

// A row the keyboard walks: Tab and the arrows reach it (a click does not take the focus), and it
// keeps its identity across rebuilds so the focus can come back to it.
QWidget* walkable(QWidget* row, const QString& key, QObject* filter)
{
    row->setFocusPolicy(Qt::TabFocus);
    row->setProperty(kRowKey, key);
    row->installEventFilter(filter);
    return row;
}

// An item taken from a layout belongs to the caller and is deleted here, but that does not delete
// its widget, which needs its own deletion. The widget is hidden at once because it stays a child
// of the same parent until the event loop deletes it, and would otherwise show among the new rows.
void clearLayout(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // A row may be running its own click.
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

MenuBarPopover::MenuBarPopover(AppModel& model, const StatusCommands& commands, std::function<void()> hide,
                               std::function<void(QSize)> fit, QWidget* parent)
    : GlassCardView(QMargins(marginSide, marginTop, marginSide, marginBottom), radius,
                    Shadow{QColor(0, 0, 0, int(0.25 * 255)), 20, QPointF(0, 10)}, parent)
    , m_model(model)
    , m_commands(commands)
    , m_hide(std::move(hide))
    , m_fit(std::move(fit))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Dorvane"));

    auto* outer = new QVBoxLayout(this);
    // Each margin is the rim given to GlassCardView above plus the inner padding, so the content
    // keeps clear of the card's edge and not just of the widget's.
    outer->setContentsMargins(marginSide + padding, marginTop + padding, marginSide + padding, marginBottom + padding);
    outer->setSpacing(0);
    // The layout holds the card at its size hint, so a change in the rows or the list height
    // changes the card, and nobody else can stretch it.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Header.
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    auto* icon = new QLabel(header);
    icon->setFixedSize(22, 22);
    icon->setPixmap(AppIcon::icon().pixmap(QSize(22, 22), devicePixelRatioF()));
    headerRow->addWidget(icon);
    headerRow->addWidget(plainLabel(QStringLiteral("Dorvane"), Theme::systemFont(13, QFont::DemiBold), Theme::text(), header));
    headerRow->addStretch(1);
    m_count = plainLabel(QString(), Theme::systemFont(11.5), Theme::textSecondary(), header);
    headerRow->addWidget(m_count);
    header->setFixedWidth(innerWidth);
    outer->addWidget(header);
    outer->addSpacing(12);

    // The capture field.
    auto* fieldRow = new FieldRow(this);
    fieldRow->setFixedSize(innerWidth, 32);
    auto* fieldLayout = new QHBoxLayout(fieldRow);
    fieldLayout->setContentsMargins(12, 0, 12, 0);
    fieldLayout->setSpacing(8);
    fieldLayout->addWidget(new FieldSymbol(QStringLiteral("plus"), 12, Theme::textSecondary(), fieldRow));
    m_field = new QLineEdit(fieldRow);
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("New sticky… ↵"));
    m_field->setAccessibleName(QStringLiteral("New sticky"));
    m_field->setFont(Theme::bodyFont());
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    connect(m_field, &QLineEdit::returnPressed, this, &MenuBarPopover::commit);
    fieldLayout->addWidget(m_field, 1);
    outer->addWidget(fieldRow);
    outer->addSpacing(12);

    // The list.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_list = new QWidget;
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    // Ties the list's minimum and maximum size to its rows, so the scroll area cannot squeeze them
    // together to fit and scrolls instead.
    m_listLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    m_scroll->setWidget(m_list);
    // The scroll view fills its content by default; here the glass shows through.
    m_list->setAutoFillBackground(false);
    // The list's resize and layout events are how the scroll area learns its height; see
    // eventFilter().
    m_list->installEventFilter(this);
    m_scroll->setFixedWidth(innerWidth);
    m_scroll->setFixedHeight(scrollHeight());
    // The rows take the keyboard, not the scroll view around them.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(m_scroll);
    // Where the list is cut, a line says how many rows lie below it.
    m_more = plainLabel(QString(), Theme::systemFont(11), Theme::textSecondary(), this);
    m_more->setFixedWidth(innerWidth);
    m_more->setContentsMargins(4, 4, 4, 0);
    m_more->setVisible(false);
    outer->addWidget(m_more);
    // The rows below the edge change with the scroll position and also when the list or the
    // viewport changes height, which moves the range.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &MenuBarPopover::updateMore);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &MenuBarPopover::updateMore);
    m_field->installEventFilter(this);

    // The commands.
    m_rows = new QWidget(this);
    m_rows->setFixedWidth(innerWidth);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 8, 0, 0);
    m_rowsLayout->setSpacing(0);
    outer->addWidget(m_rows);

    // These signals share one slot, which merges them, so an operation that emits several still
    // leads to one rebuild.
    for (auto signal : {&AppModel::todayChanged, &AppModel::padsChanged, &AppModel::setsChanged,
                        &AppModel::stickiesChanged, &AppModel::deviceChanged})
        connect(&m_model, signal, this, &MenuBarPopover::modelChanged);
    connect(&PopoverState::shared(), &PopoverState::focusChanged, this, [this] {
        // A value of zero is no request and leaves the focus where it is.
        if (PopoverState::shared().focus() > 0)
            m_field->setFocus(Qt::OtherFocusReason);
    });
    // Last, because it fills the count label, both row layouts and the line under the list, which
    // must exist by then.
    refresh();
}

int MenuBarPopover::maxListHeight(int visibleHeight)
{
    // A visible height of 1080 gives 560. From 680 downwards the floor of 160 applies, so a small
    // screen still shows a few rows and scrolls to the rest.
    return std::max(visibleHeight - 520, 160);
}

int MenuBarPopover::scrollHeight() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().constFirst();
    // Without any screen the height counts as 0, which maxListHeight() turns into its minimum. A
    // list shorter than the maximum keeps its own height.
    const int visible = screen ? screen->availableGeometry().height() : 0;
    return std::min(m_listHeight, maxListHeight(visible));
}

QString MenuBarPopover::draft() const
{
    return m_field->text();
}

// Makes a sticky from the field, through the same parser and model operation that a sticky from
// the bus takes. A field holding only blanks is left as it is and makes nothing.
void MenuBarPopover::commit()
{
    QString text = m_field->text();
    // Spaces and tabs only, at both ends.
    qsizetype start = 0;
    qsizetype end = text.size();
    // For a tab, a space, "milk" and a space, `start` stops at 2 and `end` at 6, which leaves the
    // four letters. With blanks alone the first loop runs up to `end`, the second does not start,
    // and the two are equal.
    while (start < end && (text.at(start) == u' ' || text.at(start) == u'\t'))
        ++start;
    while (end > start && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    if (start == end)
        return;
    text = text.mid(start, end - start);
    // The names must stand in the model's pad order, as the parser reports its pad by position in
    // this list.
    QStringList padNames;
    for (const Pad* pad : m_model.pads())
        padNames << pad->name();
    const CaptureResult result = Capture::parse(text, padNames, Clock::now(), m_model.calendar());
    m_model.captureOps().addCapturedSticky(result);
    m_field->clear();
}

QString MenuBarPopover::countText() const
{
    return m_count->text();
}

QString MenuBarPopover::todayHeaderText() const
{
    return m_todayHeader;
}

void MenuBarPopover::modelChanged()
{
    // A rebuild is already owed, so further signals of the same burst add nothing.
    if (m_dirty)
        return;
    m_dirty = true;
    // Rebuilt once the change (and any click that caused it) is over; at the next showing when hidden.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The flag is tested again because a showing in between may already have done the
            // rebuild. While hidden it stays set, which is what showEvent() looks for.
            if (m_dirty && isVisible())
                refresh();
        },
        Qt::QueuedConnection);
}

void MenuBarPopover::refresh()
{
    // Cleared before the work, so a model change signalled during the rebuild schedules another
    // one instead of being swallowed.
    m_dirty = false;
    // A row that had the keyboard (a Today item just ticked with Space) has it again once rebuilt.
    QWidget* focus = QApplication::focusWidget();
    // Read before the rebuild, while the old row still exists. The capture field has no key, so
    // with the caret there the text is empty and nothing is moved; the field itself is not rebuilt
    // and keeps its focus.
    const QString focusedRow = focus && isAncestorOf(focus) ? focus->property(kRowKey).toString() : QString();
    m_count->setText(QStringLiteral("%1 on desktop").arg(m_model.stickies().size()));
    rebuildList();
    rebuildCommands();
    reportSize();
    if (!focusedRow.isEmpty()) {
        // The new row is found by key, since the old pointer no longer stands for a row on show.
        // If its item is gone, no row matches and the focus is not restored.
        for (QWidget* row : walkableRows()) {
            if (row->property(kRowKey).toString() == focusedRow) {
                row->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    updateMore();
}

// The keyboard's path through the card: the list's rows first, then the commands, in the order
// they are laid out.
QList<QWidget*> MenuBarPopover::walkableRows() const
{
    QList<QWidget*> rows;
    for (QVBoxLayout* layout : {m_listLayout, m_rowsLayout}) {
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* widget = layout->itemAt(i)->widget();
            if (widget && !widget->property(kRowKey).isNull())
                rows << widget;
        }
    }
    return rows;
}

// With five rows, Down from the field (not among the rows, so at -1) goes to 0, Up from row 0
// gives -1 and so the field, and Down from row 4 gives 5, which is held at 4. The walk ends at the
// last row and does not wrap round.
void MenuBarPopover::moveFocus(QWidget* from, int step)
{
    const QList<QWidget*> rows = walkableRows();
    if (rows.isEmpty())
        return;
    const qsizetype at = rows.indexOf(from);
    // From the field Down goes to the first row; Up from the first row goes back to the field.
    qsizetype next = at < 0 ? (step > 0 ? 0 : -1) : at + step;
    if (next < 0) {
        m_field->setFocus(Qt::BacktabFocusReason);
        return;
    }
    next = std::min(next, rows.size() - 1);
    rows.at(next)->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void MenuBarPopover::updateMore()
{
    if (!m_more)
        return;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    // Compared with the height the rows ask for, which is already right when the list widget
    // itself has yet to be resized.
    const bool cut = m_list->sizeHint().height() > m_scroll->height();
    int below = 0;
    if (cut) {
        // Scrolled by 40 in a viewport 160 high, the edge lies at 200. A row whose last pixel is
        // 199 is fully shown; one reaching 200 or more counts as below, even when part of it can
        // be seen.
        const int shownBottom = bar->value() + m_scroll->viewport()->height();
        for (int i = 0; i < m_listLayout->count(); ++i) {
            QWidget* widget = m_listLayout->itemAt(i)->widget();
            if (widget && !widget->property(kRowKey).isNull() && widget->geometry().bottom() >= shownBottom)
                ++below;
        }
    }
    m_more->setText(below > 0 ? QStringLiteral("%1 more below").arg(below) : QString());
    // The label's visibility follows `cut`, not the count: scrolled to the end it stays, without
    // text, so the card does not change height while scrolling. isVisibleTo() gives the label's
    // own state even while the popover is hidden.
    if (m_more->isVisibleTo(this) != cut) {
        m_more->setVisible(cut);
        // Queued, since this may run inside a scroll bar signal or a layout pass, where resizing
        // the card would re-enter the work in progress.
        QMetaObject::invokeMethod(this, [this] { reportSize(); }, Qt::QueuedConnection);
    }
}

QString MenuBarPopover::moreText() const
{
    return m_more->isVisibleTo(this) ? m_more->text() : QString();
}

void MenuBarPopover::rebuildList()
{
    clearLayout(m_listLayout);
    const QList<TodayItem*>& today = m_model.today();
    const auto done = std::count_if(today.cbegin(), today.cend(), [](const TodayItem* item) { return item->done(); });
    m_todayHeader = QStringLiteral("Today · %1 of %2").arg(done).arg(today.size());
    m_listLayout->addWidget(headerWithSpace(m_todayHeader, 0, m_list));
    for (TodayItem* item : today) {
        auto* row = new TodayRow(item->text(), item->done(), m_list);
        // The click keeps the id, not the item: the item may be gone by then, so it is looked up
        // afresh and a missing one does nothing.
        const QUuid id = item->uuid();
        walkable(row, QStringLiteral("today:") + id.toString(), this);
        connect(row, &QAbstractButton::clicked, this, [this, id] {
            for (TodayItem* current : m_model.today()) {
                if (current->uuid() == id && m_commands.toggleTodayItem) {
                    m_commands.toggleTodayItem(*current);
                    break;
                }
            }
        });
        m_listLayout->addWidget(row);
    }

    if (!m_model.pads().isEmpty()) {
        m_listLayout->addWidget(headerWithSpace(QStringLiteral("Pads"), 8, m_list));
        for (Pad* pad : m_model.pads()) {
            const bool hidden = pad->hidden();
            const qsizetype count = m_model.sheets(*pad).size();
            const QString key = hidden       ? QStringLiteral("Hidden")
                                : count == 1 ? QStringLiteral("1 sheet")
                                             : QStringLiteral("%1 sheets").arg(count);
            const QUuid id = pad->uuid();
            // The action sets the opposite of the state this row was built with, so a click does
            // what its icon promised. The pad is found by id again and may be gone.
            m_listLayout->addWidget(walkable(new MenuRow(hidden ? QStringLiteral("eye.slash") : QStringLiteral("square.stack"),
                                                pad->name(), std::nullopt, key, false, kRowHeight,
                                                [this, id, hidden] {
                                                    if (Pad* current = m_model.pad(id))
                                                        m_model.padOps().setPadHidden(*current, !hidden);
                                                },
                                                m_list), QStringLiteral("pad:") + id.toString(), this));
        }
    }

    m_listLayout->addWidget(headerWithSpace(QStringLiteral("Desktop sets"), 8, m_list));
    const std::optional<QUuid> active = m_model.device().activeSet;
    const QList<DesktopSet*>& sets = m_model.sets();
    for (qsizetype i = 0; i < sets.size(); ++i) {
        DesktopSet* set = sets.at(i);
        std::optional<QString> key;
        // Hot keys go by position, not by set: the third row shows the key of the third name,
        // whichever set stands there. Rows from the tenth on show none, nor does a row whose key
        // text is empty.
        if (i < 9 && m_commands.hotKeyText) {
            const QString text = m_commands.hotKeyText(HotKeyName::sets().at(i));
            if (!text.isEmpty())
                key = text;
        }
        const QUuid id = set->uuid();
        m_listLayout->addWidget(walkable(new MenuRow(active == id ? QStringLiteral("checkmark") : QStringLiteral("display"),
                                            set->name(), set->focusName(), key, false, kRowHeight,
                                            [this, id] {
                                                for (DesktopSet* current : m_model.sets()) {
                                                    if (current->uuid() == id && m_commands.applySet) {
                                                        m_commands.applySet(*current);
                                                        break;
                                                    }
                                                }
                                            },
                                            m_list), QStringLiteral("set:") + id.toString(), this));
    }
    // When this changes the list's height, the resize event that follows makes eventFilter() refit
    // the scroll area.
    m_list->adjustSize();
}

// Wraps a command so that the popover is hidden first and the action runs second; a window the
// action opens then comes up with the popover already gone. Either callback may be empty. The
// result holds `this` and must not outlive the popover.
std::function<void()> MenuBarPopover::closing(std::function<void()> action)
{
    return [this, action = std::move(action)] {
        if (m_hide)
            m_hide();
        if (action)
            action();
    };
}

void MenuBarPopover::rebuildCommands()
{
    clearLayout(m_rowsLayout);
    // The command actions capture the model's address and a copy of the commands, never `this`;
    // only closing() ties them to the popover.
    AppModel* model = &m_model;
    const StatusCommands commands = m_commands;
    auto hotKey = [&](const QString& name) -> std::optional<QString> {
        const QString text = commands.hotKeyText ? commands.hotKeyText(name) : QString();
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    // Numbers the rows as they are made, giving each its key. Focus returns to the right command
    // only because every rebuild makes the same rows in the same order: hiding all stickies is
    // "command:3" under either title. A row added only at times would shift the keys after it.
    int made = 0;
    auto row = [this, &made](const QString& symbol, const QString& title, const std::optional<QString>& key,
                      std::function<void()> action) {
        auto* shown = new MenuRow(symbol, title, std::nullopt, key, false, kRowHeight, std::move(action), m_rows);
        m_rowsLayout->addWidget(walkable(shown, QStringLiteral("command:%1").arg(made++), this));
    };
    const DeviceState& device = m_model.device();

    row(QStringLiteral("plus"), QStringLiteral("Save Current Layout as Set"), std::nullopt, closing([commands] {
            if (commands.saveCurrentSet)
                commands.saveCurrentSet();
        }));
    m_rowsLayout->addWidget(divider(m_rows));
    // The preference changes only the hint at the right; the row sweeps on a click either way.
    row(QStringLiteral("sunset"), QStringLiteral("Evening Sweep"),
        m_model.prefs().boolValue(QStringLiteral("autoSweep")) ? std::optional<QString>(QStringLiteral("auto 6 PM"))
                                                               : std::nullopt,
        closing([commands] {
            if (commands.eveningSweep)
                commands.eveningSweep();
        }));
    // `device` decides how the row looks now, while the action reads the flag again when clicked,
    // so it flips the state of that moment.
    row(device.presentation ? QStringLiteral("checkmark") : QStringLiteral("rectangle.on.rectangle.slash"),
        QStringLiteral("Presentation Mode"), hotKey(HotKeyName::presentation),
        closing([model] { model->deskOps().setPresentation(!model->device().presentation, false); }));
    row(device.hidden ? QStringLiteral("eye") : QStringLiteral("eye.slash"),
        device.hidden ? QStringLiteral("Show All Stickies") : QStringLiteral("Hide All Stickies"),
        // The menu's Ctrl+Alt+H acts only in Dorvane; a hot key, once recorded, acts from anywhere.
        hotKey(HotKeyName::toggleHidden).value_or(QStringLiteral("set in Settings")),
        closing([model] { model->deskOps().toggleHidden(); }));
    row(QStringLiteral("square.grid.2x2"), QStringLiteral("Tidy Up Stickies"), std::nullopt,
        closing([model] { model->deskOps().tidy(); }));
    row(QStringLiteral("sparkles"), QStringLiteral("Quick Capture…"), hotKey(HotKeyName::capture), closing([model] {
            if (CapturePanelService* capture = model->capturePanel())
                capture->show(std::nullopt);
        }));
    // The day is worked out at the click, so rows built before midnight still open the plan for
    // the day on which they are used.
    row(QStringLiteral("sun.horizon"), QStringLiteral("Plan Today"), QStringLiteral("Ctrl+Shift+D"),
        closing([model, commands] {
            if (commands.openDayPlan)
                commands.openDayPlan(model->calendar().dateOf(Clock::now()));
        }));
    row(QStringLiteral("macwindow"), QStringLiteral("Open Dorvane"), QStringLiteral("Ctrl+O"), closing([commands] {
            if (commands.showNotesWindow)
                commands.showNotesWindow();
        }));
    m_rowsLayout->addWidget(divider(m_rows));
    // The service is asked for at the click, and without one the row only closes the popover.
    row(QStringLiteral("gearshape"), QStringLiteral("Settings…"), QStringLiteral("Ctrl+,"), closing([model] {
            if (SettingsOpenerService* settings = model->settingsOpener())
                settings->open(std::nullopt);
        }));
    // Quits at once, the popover still up.
    row(QStringLiteral("power"), QStringLiteral("Quit Dorvane"), QStringLiteral("Ctrl+Q"), [commands] {
        if (commands.quit)
            commands.quit();
    });
    m_rows->adjustSize();
}

// Returning true uses up an event, which happens for plain Up and Down, and for Return on a row.
// All else goes on to the widget, including Return in the field, which reaches commit() through
// returnPressed.
bool MenuBarPopover::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool row = widget && !widget->property(kRowKey).isNull();
    if ((row || watched == m_field) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys on the number pad carry the keypad modifier, so it is ignored here. With Shift,
        // Ctrl or Alt held the key is not taken and keeps its usual meaning.
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            moveFocus(widget, key->key() == Qt::Key_Down ? 1 : -1);
            return true;
        }
        // Return acts on the marked row as Space does.
        if (row && plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                button->click();
            return true;
        }
    }
    // Only rows inside the list can be scrolled out of sight; the command rows lie outside the
    // scroll area. The count is brought up to date even when no scrolling was needed.
    if (row && event->type() == QEvent::FocusIn && m_list->isAncestorOf(widget)) {
        m_scroll->ensureWidgetVisible(widget, 0, 0);
        updateMore();
    }
    // The scroll view is as tall as the list, up to the maximum.
    if (watched == m_list && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        const int height = m_list->sizeHint().height();
        // Fitting the scroll area can send the list another layout event. That one finds the
        // height unchanged and stops here, which keeps the two from chasing each other.
        if (height != m_listHeight) {
            m_listHeight = height;
            const int shown = scrollHeight();
            // A list growing from 600 to 700 under a maximum of 560 leaves the shown height alone,
            // so the card is not measured again.
            if (m_scroll->height() != shown) {
                m_scroll->setFixedHeight(shown);
                QMetaObject::invokeMethod(this, [this] { reportSize(); }, Qt::QueuedConnection);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MenuBarPopover::reportSize()
{
    // Works off pending layout changes first; otherwise the size hint could still be that of the
    // old rows.
    if (QLayout* layout = this->layout())
        layout->activate();
    const QSize size = sizeHint();
    if (size == m_reported)
        return;
    // Stored before the resize and the callback, so a call that comes back here with the same size
    // ends at the test above.
    m_reported = size;
    resize(size);
    if (m_fit)
        m_fit(size);
}

void MenuBarPopover::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Catches up on changes made while hidden, so the rows are current for each showing; the
    // rebuild still queued then finds the flag cleared.
    if (m_dirty)
        refresh();
}

