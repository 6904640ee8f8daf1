/*
 * Shows a popup card for setting, changing or removing a sticky's reminder, placed beside that
 * sticky. The controller keeps one panel and gives it a new view at each show. The view's date,
 * level and repeat kind are the values that get saved: user edits reach them through signals,
 * while loading and typed shorthand go through setters that update field and control together,
 * with m_writing raised to mute those signals. The sticky is changed on saving or removing, after
 * which the done callback closes the panel. The view holds the sticky's id and looks it up when
 * needed.
 */
#include "ReminderPicker.h"

#include "Calendar.h"
#include "Compositing.h"
#include "DateText.h"
#include "Model/AppModel.h"
#include "Model/ReminderOps.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/Sticky.h"
#include "UI/Components.h"
#include "UI/DeskWindows.h"
#include "UI/FloatingPanel.h"
#include "UI/PopupPlacement.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateTimeEdit>
#include <QRegularExpression>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr qreal kRadius = 14;

} // namespace

// ---- Shorthand field ----

void ShorthandField::keyPressEvent(QKeyEvent* event)
{
    // Accepting the key keeps it from going on to the card, whose own Return handling saves even
    // when the line holds no date.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        Q_EMIT submitted();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---- Card ----

const QStringList& ReminderPickerView::repeatTitles()
{
    // A title's position is its repeat kind: the menu index is stored in m_repeatKind and
    // ruleFor() switches on it, so the order here must match the kinds.
    static const QStringList titles{QStringLiteral("Never"), QStringLiteral("Every day"), QStringLiteral("Weekdays"),
                                    QStringLiteral("Every week"), QStringLiteral("Every month")};
    return titles;
}

// Builds and wires the form but reads nothing from the sticky, so load() has to run before the
// card is shown.
ReminderPickerView::ReminderPickerView(AppModel& model, const QUuid& stickyID, std::function<void()> done,
                                       QWidget* parent)
    : GlassCardView(QMargins(margin, margin, margin, margin), kRadius,
                    Shadow{QColor(0, 0, 0, int(0.25 * 255)), 18, QPointF(0, 8)}, parent)
    , m_model(model)
    , m_stickyID(stickyID)
    , m_done(std::move(done))
    , m_date(Clock::now())
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(margin + inset, margin + inset, margin + inset, margin + inset);
    outer->setSpacing(12);
    // Fixed here so that show() can read the final width before the view has been laid out.
    setFixedWidth(cardWidth + 2 * margin);

    m_title = new QLabel(QStringLiteral("Remind me"), this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Theme::systemFont(13, QFont::DemiBold));
    outer->addWidget(m_title);

    m_shorthand = new ShorthandField(this);
    m_shorthand->setPlaceholderText(QStringLiteral("Or type it: “fri 3p every week”"));
    m_shorthand->setAccessibleName(m_shorthand->placeholderText());
    m_shorthand->setFont(Theme::bodyFont());
    outer->addWidget(m_shorthand);

    auto* form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(12);
    form->setColumnStretch(1, 1);
    const auto addRow = [&](const QString& title, QWidget* control) {
        auto* label = new QLabel(title, this);
        label->setTextFormat(Qt::PlainText);
        label->setFont(Theme::bodyFont());
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(control);
        control->setAccessibleName(title);
        control->setFont(Theme::bodyFont());
        m_labels << label;
        // An empty QGridLayout already reports one row, so the controls land in rows 1 to 3 and
        // row 0 stays empty.
        const int row = form->rowCount();
        form->addWidget(label, row, 0);
        form->addWidget(control, row, 1);
    };
    m_dateEdit = new QDateTimeEdit(this);
    m_dateEdit->setCalendarPopup(true);
    const QLocale& locale = m_model.calendar().locale();
    m_dateEdit->setLocale(locale);
    m_dateEdit->setDisplayFormat(whenFormat(locale));
    addRow(QStringLiteral("When"), m_dateEdit);
    m_levelMenu = new QComboBox(this);
    // Filled in the order of allAlertLevels, so a menu index is also an index into that array,
    // both in the handler below and in setLevel().
    for (AlertLevel level : allAlertLevels)
        m_levelMenu->addItem(label(level), rawValue(level));
    addRow(QStringLiteral("Alert"), m_levelMenu);
    m_repeatMenu = new QComboBox(this);
    m_repeatMenu->addItems(repeatTitles());
    addRow(QStringLiteral("Repeat"), m_repeatMenu);
    outer->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    const Theme::DynamicColor white{QColor(Qt::white)};
    m_remove = new PillButton(QStringLiteral("Remove Reminder"), PillButtonStyle{Theme::controlFill(), Theme::red(), 24}, this);
    m_cancel = new PillButton(QStringLiteral("Cancel"), PillButtonStyle{Theme::controlFill(), Theme::text(), 24}, this);
    // The default button, which Return presses.
    m_set = new PillButton(QStringLiteral("Set"), PillButtonStyle{Theme::accent(), white, 24}, this);
    for (PillButton* button : {m_remove, m_cancel, m_set}) {
        button->setFont(Theme::systemFont(13, QFont::Medium));
        button->setAccessibleName(button->text());
    }
    buttons->addWidget(m_remove, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel, 0, Qt::AlignVCenter);
    buttons->addWidget(m_set, 0, Qt::AlignVCenter);
    outer->addLayout(buttons);

    connect(m_shorthand, &ShorthandField::submitted, this, &ReminderPickerView::applyShorthand);
    // The controls follow the line as it is typed, so "Set" sets what the line says.
    connect(m_shorthand, &QLineEdit::textEdited, this, &ReminderPickerView::followShorthand);
    // The control holds plain wall-clock values, so the moment is rebuilt through the model's
    // calendar rather than read from the shown QDateTime.
    connect(m_dateEdit, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& shown) {
        if (!m_writing)
            m_date = m_model.calendar().make(shown.date(), shown.time());
    });
    // An index of -1 means no selection; cast to size_t it would fall far outside the array.
    connect(m_levelMenu, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_writing && index >= 0)
            m_level = allAlertLevels.at(size_t(index));
    });
    connect(m_repeatMenu, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_writing && index >= 0)
            m_repeatKind = index;
    });
    connect(m_remove, &QAbstractButton::clicked, this, &ReminderPickerView::remove);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_done)
            m_done();
    });
    connect(m_set, &QAbstractButton::clicked, this, &ReminderPickerView::save);
    // Needed once here because changeEvent() reports later palette changes, not the starting look.
    applyColors();
}

QAbstractButton* ReminderPickerView::removeButton() const
{
    return m_remove;
}

QAbstractButton* ReminderPickerView::setButton() const
{
    return m_set;
}

QAbstractButton* ReminderPickerView::cancelButton() const
{
    return m_cancel;
}

// Gives null for a sticky that is gone or was deleted while the card was open. load() then uses
// defaults, save() closes without writing, and remove() just closes.
Sticky* ReminderPickerView::sticky() const
{
    Sticky* found = m_model.sticky(m_stickyID);
    return found && !found->isDeleted() ? found : nullptr;
}

void ReminderPickerView::showDate()
{
    const Calendar& calendar = m_model.calendar();
    const QDateTime now = Clock::now();
    // Raising the minimum can itself change the shown value and emit dateTimeChanged. A new edit
    // starts in the year 2000, so the minimum lifts it to the present; without the flag the
    // handler would store that in m_date, and the line that shows m_date would have lost the date
    // it was given.
    m_writing = true;
    m_dateEdit->setMinimumDateTime(QDateTime(calendar.dateOf(now), calendar.timeOf(now)));
    m_dateEdit->setDateTime(QDateTime(calendar.dateOf(m_date), calendar.timeOf(m_date)));
    m_writing = false;
}

void ReminderPickerView::setDate(const QDateTime& date)
{
    m_date = date;
    showDate();
}

void ReminderPickerView::setLevel(AlertLevel level)
{
    m_level = level;
    m_writing = true;
    // The distance from the start of allAlertLevels is the menu index: its third level gives 2.
    m_levelMenu->setCurrentIndex(int(std::find(allAlertLevels.begin(), allAlertLevels.end(), level) - allAlertLevels.begin()));
    m_writing = false;
}

void ReminderPickerView::setRepeatKind(int kind)
{
    m_repeatKind = kind;
    m_writing = true;
    // Five titles give indexes 0 to 4; a kind outside them shows the first title, while
    // m_repeatKind keeps the number as given.
    m_repeatMenu->setCurrentIndex(kind >= 0 && kind < repeatTitles().size() ? kind : 0);
    m_writing = false;
}

void ReminderPickerView::load()
{
    const Sticky* current = sticky();
    const QDateTime now = Clock::now();
    const std::optional<QDateTime> due = current ? current->due() : std::nullopt;
    if (due) {
        // An overdue reminder opens at the present, because the date control accepts nothing
        // earlier: due at 09:00 and opened at 10:30, it shows 10:30.
        setDate(std::max(*due, now));
    } else {
        // Without a due date the card proposes one hour ahead, so 14:20 gives 15:20. The present
        // is the fallback if the sum is not a valid date.
        const QDateTime later = now.addSecs(3600);
        setDate(later.isValid() ? later : now);
    }
    setLevel(current ? current->level().value_or(AlertLevel::banner) : AlertLevel::banner);
    setRepeatKind(kindFor(current ? current->repeatRule() : std::nullopt));
    // There is something to remove only when a due date exists, even if a level or rule is set.
    m_remove->setVisible(due.has_value());
}

// Maps a rule to its menu entry by unit; no rule, or a unit without an entry, gives never.
int ReminderPickerView::kindFor(const std::optional<Repeat>& rule)
{
    if (!rule)
        return never;
    switch (rule->unit) {
    case Repeat::Unit::day: return everyDay;
    case Repeat::Unit::weekdays: return weekdays;
    case Repeat::Unit::week: return everyWeek;
    case Repeat::Unit::month: return everyMonth;
    }
    return never;
}

// Builds the rule for a menu entry. The weekly and monthly rules take their weekday or day from
// the date, so moving the date also moves the day they repeat on.
std::optional<Repeat> ReminderPickerView::ruleFor(int kind, const QDateTime& date, const Calendar& calendar)
{
    const QDate day = calendar.dateOf(date);
    switch (kind) {
    case everyDay:
        return Repeat(Repeat::Unit::day, 1, std::nullopt, std::nullopt, QStringLiteral("Daily"));
    case weekdays:
        return Repeat(Repeat::Unit::weekdays, 1, std::nullopt, std::nullopt, QStringLiteral("Weekdays"));
    case everyWeek: {
        // Sunday is 0 here and becomes 7 for Qt, while the other weekdays have the same number in
        // both: Wednesday is 3.
        const int weekday = Calendar::weekdayOf(day);
        // Qt counts Monday as 1 and Sunday as 7.
        const QString name = calendar.locale().standaloneDayName(weekday == 0 ? 7 : weekday, QLocale::LongFormat);
        return Repeat(Repeat::Unit::week, 1, weekday, std::nullopt, QStringLiteral("Every ") + name);
    }
    case everyMonth:
        // An invalid date reports day 0, which the clamp lifts to 1 for the rule.
        return Repeat(Repeat::Unit::month, 1, std::nullopt, std::clamp(day.day(), 1, 31),
                      QStringLiteral("Monthly on the ") + DateText::ordinal(day.day(), calendar.locale()));
    default:
        return std::nullopt;
    }
}

QString ReminderPickerView::whenFormat(const QLocale& locale)
{
    // Date and hour-and-minute: a locale's short time may carry seconds (C's "HH:mm:ss").
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    QString time = locale.timeFormat(QLocale::ShortFormat);
    // The separator goes with the seconds: "h:mm:ss AP" becomes "h:mm AP". A format without
    // seconds passes unchanged.
    time.remove(seconds);
    return locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + time;
}

When ReminderPickerView::followShorthand()
{
    // Parts the line does not mention keep their controls' values, so a line without a repeat
    // leaves the chosen repeat alone. The parsed result is returned so that applyShorthand() can
    // judge whether the line is complete enough to save.
    const When when = Shorthand::parseWhen(m_shorthand->text(), Clock::now(), m_model.calendar());
    if (when.due)
        setDate(*when.due);
    if (when.level)
        setLevel(*when.level);
    if (when.repeatRule)
        setRepeatKind(kindFor(when.repeatRule));
    return when;
}

void ReminderPickerView::applyShorthand()
{
    // Parsing again on Return measures the line against the current time, and also reads text set
    // by code, for which textEdited is not emitted.
    const When when = followShorthand();
    // Only a line that yields a date sets the reminder; anything less stays in the form.
    if (when.hasWhen() && when.due)
        save();
}

// Writes the fields to the sticky, then asks for a store save and new alert timing, offers Undo
// and closes. The callback comes last, so nothing here uses the view after it.
void ReminderPickerView::save()
{
    Sticky* target = sticky();
    if (!target) {
        if (m_done)
            m_done();
        return;
    }
    const Calendar& calendar = m_model.calendar();
    // Built from the same m_date that is saved, so a weekly rule on a Friday date repeats on
    // Friday.
    const std::optional<Repeat> rule = ruleFor(m_repeatKind, m_date, calendar);
    const QDateTime date = m_date;
    const AlertLevel level = m_level;
    // One step: the date, the level and the rule come back together on Undo.
    const quint64 step = m_model.undoStep(QStringLiteral("Set Reminder"), [&] {
        m_model.reminderOps().setReminder(*target, date, level);
        m_model.withUndoGroup(QStringLiteral("Set Reminder"), [&] { target->setRepeatRule(rule); });
    });
    m_model.scheduleSave();
    // The model may have no alert service; the reminder is still set and its save scheduled.
    if (AlertService* alerts = m_model.alerts())
        alerts->scheduleReschedule();
    // The Undo button is made from the step number returned above, which ties it to this change.
    m_model.showToast(QStringLiteral("Reminder set · ") + DateText::format(date, QStringLiteral("yMMMdjmm"), calendar),
                      QStringLiteral("Undo"), m_model.undoStepAction(step));
    if (m_done)
        m_done();
}

void ReminderPickerView::remove()
{
    // A sticky that has gone needs no removal, but the card still closes.
    if (Sticky* target = sticky())
        m_model.reminderOps().removeReminder(*target);
    if (m_done)
        m_done();
}

// Receives keys that the focused child left unhandled, since Qt passes an ignored key event on to
// the parent. Return in the shorthand field is accepted there and does not arrive.
void ReminderPickerView::keyPressEvent(QKeyEvent* event)
{
    // Return anywhere else in the card presses "Set".
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        save();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ReminderPickerView::applyColors()
{
    const Theme::Appearance look = Theme::appearanceOf(this);
    // Changes one role in a copy of the widget's palette and leaves the rest. An equal colour is
    // skipped, because setPalette() would send the widget another round of palette events for
    // nothing.
    const auto tint = [](QWidget* widget, QPalette::ColorRole role, const QColor& color) {
        QPalette colours = widget->palette();
        if (colours.color(role) == color)
            return;
        colours.setColor(role, color);
        widget->setPalette(colours);
    };
    tint(m_title, QPalette::WindowText, Theme::text().resolve(look));
    for (QLabel* label : std::as_const(m_labels))
        tint(label, QPalette::WindowText, Theme::text().resolve(look));
    tint(m_shorthand, QPalette::PlaceholderText, Theme::placeholderText().resolve(look));
}

void ReminderPickerView::changeEvent(QEvent* event)
{
    // The colours set by applyColors() are fixed values resolved for one look, so they have to be
    // worked out again when the palette changes.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyColors();
}

// ---- Controller ----

ReminderPicker::ReminderPicker(AppModel& model, QObject* parent) : ReminderPicker(model, Services(), parent) {}

// Hooks left empty are allowed: the anchor then comes from the windows on the desk and the pointer
// from QCursor.
ReminderPicker::ReminderPicker(AppModel& model, Services services, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_services(std::move(services))
{
}

ReminderPicker::~ReminderPicker()
{
    // The panel is created without a parent being passed, so it is deleted here. If show() never
    // ran the pointer is null and this does nothing.
    delete m_panel;
}

bool ReminderPicker::isVisible() const
{
    return m_panel && m_panel->isVisible();
}

// Looks for the sticky's place on screen, trying the supplied hook, then its own window, then its
// pad. With no result, show() falls back to the pointer.
std::optional<QRect> ReminderPicker::anchorOf(const Sticky& sticky) const
{
    if (m_services.anchor)
        return m_services.anchor(sticky);
    const QUuid id = sticky.uuid();
    // A loose sticky's own window on the desk.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Top-level widgets of other types cast to null and are skipped; pad windows are left out
        // because their sheets are looked up below.
        auto* panel = qobject_cast<FloatingPanel*>(widget);
        if (panel && !qobject_cast<PadWindow*>(panel) && panel->isVisible() && panel->objectID() == id)
            return panel->contentFrame();
    }
    // A sheet of a pad on the desk.
    if (const std::optional<QUuid> padID = sticky.padUUID()) {
        // The cast gives null when there is no desk or it is another kind of desk, and the search
        // ends without an anchor.
        if (auto* desk = dynamic_cast<DeskWindows*>(m_model.desk())) {
            if (PadWindow* pad = desk->padWindow(*padID))
                return pad->sheetFrame(id);
        }
    }
    return std::nullopt;
}

std::optional<ReminderPicker::ScreenArea> ReminderPicker::screenFor(const QList<ScreenArea>& screens, int primary,
                                                                    const QRect& anchor)
{
    // The first match in list order wins: an anchor lying across two screens gets the earlier one,
    // however small its share there.
    for (const ScreenArea& screen : screens) {
        // A point has no area to share: the screen holding it.
        if (anchor.isEmpty() ? screen.frame.contains(anchor.topLeft()) : screen.frame.intersects(anchor))
            return screen;
    }
    // An anchor off every screen gets the primary one; an index of -1 means there is none, and the
    // first screen serves instead.
    if (primary >= 0 && primary < screens.size())
        return screens.at(primary);
    if (!screens.isEmpty())
        return screens.first();
    return std::nullopt;
}

QPoint ReminderPicker::placement(const QRect& anchor, const QSize& panel, const QRect& visibleFrame)
{
    constexpr int gap = 8;
    constexpr int margin = ReminderPickerView::margin;
    // Edges are computed as x plus width because QRect::right() is one less than that.
    const int anchorRight = anchor.x() + anchor.width();
    const int visibleRight = visibleFrame.x() + visibleFrame.width();
    // The panel starts a margin further left so that the visible card sits 8 from the anchor: an
    // anchor at x 100, 200 wide, puts the card's left edge at 308 whatever the margin.
    int x = anchorRight + gap - margin;
    // The test uses the card's right edge without its margin. With an anchor at 1500, 300 wide, a
    // card 300 wide would span 1808 to 2108; past a frame edge at 1920 it moves to the left side
    // and ends at 1492, again 8 from the anchor.
    if (x + panel.width() - margin > visibleRight)
        x = anchor.x() - panel.width() - gap + margin;
    // The card, not its clear margin, kept on the frame: beside a sticky as wide as the screen it
    // overlaps the paper rather than leaving the screen. Its top wins over its bottom.
    const QRect card = QRect(QPoint(x, anchor.y() - margin), panel).adjusted(margin, margin, -margin, -margin);
    // The position found is the card's, so the margin is taken off again to get the panel's.
    return PopupPlacement::inside(card, visibleFrame).topLeft() - QPoint(margin, margin);
}

void ReminderPicker::show(Sticky& sticky)
{
    // The panel is made at the first show and reused; its callbacks do not refer to a particular
    // sticky or view.
    if (!m_panel) {
        auto* panel = new KeyPanel(QSize(ReminderPickerView::cardWidth, 300), KeyPanel::Level::popUpMenu, false);
        panel->setWindowTitle(QStringLiteral("Remind me"));
        // The guarded pointer turns the callbacks into no-ops once the controller has been
        // destroyed.
        QPointer<ReminderPicker> self(this);
        panel->onResign = [self] {
            if (self)
                self->close();
        };
        panel->onCancel = panel->onResign;
        m_panel = panel;
    }
    QPointer<ReminderPicker> self(this);
    auto* view = new ReminderPickerView(m_model, sticky.uuid(), [self] {
        if (self)
            self->close();
    });
    m_panel->setContent(view);
    m_view = view;
    view->setTranslucent(Compositing::active());
    // Has to run before the height is measured, because it shows or hides the Remove button, which
    // counts towards the layout's size hint.
    view->load();
    // As tall as the content: the card's inset and the clear margin included.
    const QSize size(view->width(), view->layout()->sizeHint().height());
    m_panel->resize(size);

    const QPoint pointer = m_services.cursor ? m_services.cursor() : QCursor::pos();
    // The fallback has no size, which makes screenFor() and placement() treat the pointer as a
    // point.
    const QRect anchor = anchorOf(sticky).value_or(QRect(pointer, QSize(0, 0)));
    QList<ScreenArea> screens;
    int primary = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        // The list's size before the append is the index this screen is about to get: 1 for the
        // second.
        if (screen == QGuiApplication::primaryScreen())
            primary = int(screens.size());
        screens.append({screen->geometry(), screen->availableGeometry()});
    }
    const std::optional<ScreenArea> screen = screenFor(screens, primary, anchor);
    // Without a screen, a square of 65536 from the anchor stands in, so that placement() still has
    // a frame to work with.
    const QRect visible = screen ? screen->visibleFrame : QRect(anchor.topLeft(), QSize(1 << 16, 1 << 16));
    // Moved before it is shown, so a reused panel does not appear first at its last place.
    m_panel->move(placement(anchor, size, visible));
    m_panel->makeKeyAndOrderFront();
    // The cursor starts in the shorthand field, so a reminder can be typed straight away and set
    // with Return.
    view->shorthandField()->setFocus(Qt::OtherFocusReason);
}

void ReminderPicker::close()
{
    // A repeated call finds the panel hidden and does nothing, which lets the buttons, Escape and
    // loss of the keyboard share this path.
    if (m_panel && m_panel->isVisible())
        m_panel->orderOut();
}
