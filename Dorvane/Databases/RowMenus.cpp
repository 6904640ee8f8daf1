#include "Databases/RowMenus.h"

#include "Databases/RowCells.h"
#include "Model/AppModel.h"
#include "Model/DatabaseOps.h"
#include "Store/Clock.h"
#include "UI/ActionItem.h"
#include "UI/PopupPlacement.h"
#include "UI/StickyMenus.h"
#include "UI/Theme.h"

#include <QCalendarWidget>
#include <QTextCharFormat>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace RowMenus {

namespace {

QMenu* newMenu(QWidget* parent)
{
    auto* menu = new AppMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

// The three status items; choosing the current one stores nothing, as the model records only changes.
void addStatusItems(QMenu& menu, const RowScope& scope, const DBRow& row)
{
    for (int status = 0; status <= 2; ++status) {
        QAction* item = menu.addAction(RowCells::statusName(status));
        item->setCheckable(true);
        item->setChecked(row.status == status);
        QObject::connect(item, &QAction::triggered, &menu, [scope, id = row.id, status] {
            if (Database* db = scope.database())
                scope.model->databaseOps().setRowStatus(*db, id, QStringLiteral("Change Status"), status);
        });
    }
}

} // namespace

void styleCalendar(QCalendarWidget& calendar)
{
    // Weekends are days like any other.
    for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
        calendar.setWeekdayTextFormat(day, QTextCharFormat());
    // The month bar on the popup's own surface rather than a bar of the selection colour.
    if (auto* bar = calendar.findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar")))
        bar->setAutoFillBackground(false);
    const Theme::Appearance look = Theme::appearanceOf(&calendar);
    const std::pair<const char*, const char*> arrows[] = {
        {"qt_calendar_prevmonth", "chevron.left"}, {"qt_calendar_nextmonth", "chevron.right"}};
    for (const auto& [name, symbol] : arrows) {
        if (auto* button = calendar.findChild<QToolButton*>(QLatin1String(name)))
            button->setIcon(symbolIcon(QLatin1String(symbol), Theme::textSecondary().resolve(look)));
    }
    // The month and year draw their text in the selection's text colour, meant for that bar.
    for (const char* name : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"}) {
        if (auto* button = calendar.findChild<QToolButton*>(QLatin1String(name))) {
            QPalette palette = button->palette();
            palette.setColor(QPalette::HighlightedText, Theme::text().resolve(look));
            button->setPalette(palette);
        }
    }
}

QMenu* rowMenu(const RowScope& scope, const DBRow& row, QWidget* parent)
{
    QMenu* menu = newMenu(parent);
    QAction* rename = menu->addAction(symbolIcon(QStringLiteral("pencil")), QStringLiteral("Rename"));
    QObject::connect(rename, &QAction::triggered, menu, [scope, id = row.id] {
        if (scope.editing)
            scope.editing->set(id);
    });
    QMenu* status = menu->addMenu(QStringLiteral("Status"));
    addStatusItems(*status, scope, row);
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("Delete Row"));
    markDestructive(remove, QStringLiteral("trash"));
    QObject::connect(remove, &QAction::triggered, menu, [scope, id = row.id] {
        // Removed before its rename ends, so the ending finds no row and stores nothing: an
        // unnamed row being renamed goes with its toast rather than silently as a row left empty.
        if (Database* db = scope.database())
            scope.model->databaseOps().deleteRow(*db, id);
        if (scope.editing)
            scope.editing->release(id);
    });
    return menu;
}

QMenu* statusMenu(const RowScope& scope, const DBRow& row, QWidget* parent)
{
    QMenu* menu = newMenu(parent);
    addStatusItems(*menu, scope, row);
    return menu;
}

QMenu* ownerMenu(const RowScope& scope, const DBRow& row, QWidget* parent, std::function<void()> otherInitials)
{
    QMenu* menu = newMenu(parent);
    if (const Database* db = scope.database()) {
        for (const QString& owner : scope.model->databaseOps().ownerSuggestions(*db)) {
            QAction* item = menu->addAction(menuTitle(owner));
            item->setCheckable(true);
            item->setChecked(owner == row.owner);
            // The owner as it is stored elsewhere, so choosing the checked one changes nothing.
            QObject::connect(item, &QAction::triggered, menu, [scope, id = row.id, owner] {
                if (Database* target = scope.database())
                    scope.model->databaseOps().setRowOwnerText(*target, id, QStringLiteral("Set Owner"), owner);
            });
        }
    }
    menu->addSeparator();
    QAction* other = menu->addAction(QStringLiteral("Other Initials\u2026"));
    QObject::connect(other, &QAction::triggered, menu, [otherInitials = std::move(otherInitials)] {
        if (otherInitials)
            otherInitials();
    });
    if (!row.owner.isEmpty()) {
        QAction* none = menu->addAction(QStringLiteral("No Owner"));
        QObject::connect(none, &QAction::triggered, menu, [scope, id = row.id] {
            if (Database* db = scope.database())
                scope.model->databaseOps().setRowOwner(*db, id, QString());
        });
    }
    return menu;
}

} // namespace RowMenus

RowPopover::RowPopover(const RowScope& scope, const QUuid& rowID, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), m_scope(scope), m_rowID(rowID)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

void RowPopover::popUp(QWidget* owner, const QRect& anchor)
{
    adjustSize();
    const QPoint below = owner->mapToGlobal(QPoint(anchor.left(), anchor.bottom() + 4));
    PopupPlacement::place(*this, below, owner->mapToGlobal(anchor.center()));
    show();
}

void RowPopover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RowPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    painter.fillRect(rect(), Theme::surface().resolve(appearance));
    painter.setPen(Theme::hairline().resolve(appearance));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

InitialsPopover::InitialsPopover(const RowScope& scope, const DBRow& row, QWidget* parent)
    : RowPopover(scope, row.id, parent), m_field(new QLineEdit(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    m_field->setPlaceholderText(QStringLiteral("Initials"));
    m_field->setFixedWidth(90);
    m_field->setText(row.owner);
    layout->addWidget(m_field);
    auto* set = new QPushButton(QStringLiteral("Set"), this);
    set->setDefault(true);
    layout->addWidget(set);
    connect(m_field, &QLineEdit::returnPressed, this, &InitialsPopover::commit);
    connect(set, &QPushButton::clicked, this, &InitialsPopover::commit);
    // Into the field once the popover is on screen.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::PopupFocusReason); });
}

void InitialsPopover::commit()
{
    // The model drops white space, keeps two characters and upper-cases them; empty clears.
    if (Database* db = m_scope.database())
        m_scope.model->databaseOps().setRowOwner(*db, m_rowID, m_field->text());
    close();
}

DuePopover::DuePopover(const RowScope& scope, const DBRow& row, QWidget* parent)
    : RowPopover(scope, row.id, parent), m_calendar(new QCalendarWidget(this)), m_clear(nullptr)
{
    const Calendar& days = scope.model->calendar();
    setFixedWidth(240);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    m_calendar->setLocale(days.locale());
    m_calendar->setFirstDayOfWeek(Qt::DayOfWeek((days.firstWeekday() + 5) % 7 + 1));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Seven columns in 216 points: the weekday names take a smaller font, so none is cut short.
    QTextCharFormat weekdays = m_calendar->headerTextFormat();
    weekdays.setFont(Theme::systemFont(9.5, QFont::DemiBold));
    m_calendar->setHeaderTextFormat(weekdays);
    RowMenus::styleCalendar(*m_calendar);
    m_calendar->setSelectedDate(row.due ? days.dateOf(*row.due) : days.dateOf(Clock::now()));
    layout->addWidget(m_calendar);
    auto* buttons = new QHBoxLayout;
    auto* today = new QPushButton(QStringLiteral("Today"), this);
    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    m_clear->setEnabled(row.due.has_value());
    buttons->addWidget(today);
    buttons->addStretch(1);
    buttons->addWidget(m_clear);
    layout->addLayout(buttons);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DuePopover::pick);
    // Return (or a double click) on a day takes it: stored as the popover closes.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate day) {
        pick(day);
        close();
    });
    // The keyboard goes to the days once the popover is on screen.
    QTimer::singleShot(0, m_calendar, [calendar = m_calendar] { calendar->setFocus(Qt::PopupFocusReason); });
    connect(today, &QPushButton::clicked, this, &DuePopover::today);
    connect(m_clear, &QPushButton::clicked, this, &DuePopover::clear);
}

void DuePopover::pick(const QDate& day)
{
    m_picked = day;
    m_calendar->setSelectedDate(day);
}

void DuePopover::today()
{
    m_picked.reset();
    storeDue(Clock::now());
    close();
}

void DuePopover::clear()
{
    m_picked.reset();
    storeDue(std::nullopt);
    close();
}

void DuePopover::hideEvent(QHideEvent* event)
{
    RowPopover::hideEvent(event);
    // However it closes, a day picked and not yet stored is stored now, once.
    if (const std::optional<QDate> day = std::exchange(m_picked, std::nullopt))
        storeDue(m_scope.model->calendar().startOfDay(*day));
}

void DuePopover::storeDue(const std::optional<QDateTime>& due)
{
    if (Database* db = m_scope.database())
        m_scope.model->databaseOps().setRowDue(*db, m_rowID, due);
}
