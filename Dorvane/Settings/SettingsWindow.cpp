/*
 * Builds the tabbed settings window and opens it on request. For each tab the constructor makes a
 * checkable button and a pane, and the tab's integer value is both the button's id and the pane's
 * index in m_panes. Checking a button, by a click or through select, fires idToggled, whose
 * handler switches the pane, records the tab in the shared SettingsTabState and sets the title.
 * The opener owns that state and the window: it creates and places the window at the first open,
 * and at each open selects a tab and brings the window to the front.
 */
#include "Settings/SettingsWindow.h"

#include "HotKeys.h"
#include "Model/AppModel.h"
#include "Model/DeskOps.h"
#include "Settings/PresentationSettingsPane.h"
#include "Settings/SetSettingsPane.h"
#include "Settings/ShortcutSettings.h"
#include "UI/AboveDesk.h"
#include "UI/Components.h"
#include "UI/Icons.h"
#include "UI/ThemedLabel.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Holds a position only, since the window's size is fixed.
const QString kSettingsFrameKey = QStringLiteral("windowFrames/SettingsTabs");

// A toolbar item: the tab's symbol over its title, tinted with the accent while selected.
class SettingsTabButton : public QToolButton {
public:
    SettingsTabButton(const QString& symbol, const QString& title, QWidget* parent)
        : QToolButton(parent)
        , m_symbol(symbol)
    {
        setText(title);
        setAccessibleName(title);
        setCheckable(true);
        // In auto-raise mode QToolButton repaints itself when the mouse enters or leaves, which
        // the hover fill in paintEvent relies on.
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(76, 50);
    }

protected:
    // Replaces the style's drawing entirely. In the 50-pixel height the symbol takes y 5 to 29 and
    // the title y 30 to 46. The selected tab's fill has twice the alpha of the hover fill, so a
    // hovered tab still looks different from the chosen one.
    void paintEvent(QPaintEvent*) override
    {
        const Theme::Appearance look = Theme::appearanceOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked() || underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::isDark(look) ? Theme::rgb(0xFFFFFF, isChecked() ? 0.10 : 0.05)
                                                 : Theme::rgb(0x000000, isChecked() ? 0.07 : 0.035));
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 7, 7);
        }
        const QColor ink = isChecked() ? Theme::accent().resolve(look) : Theme::textSecondary().resolve(look);
        Icons::paint(painter, QRectF(0, 5, width(), 24), m_symbol, 17, ink);
        painter.setFont(Theme::systemFont(11));
        painter.setPen(isChecked() ? ink : Theme::text().resolve(look));
        painter.drawText(QRectF(0, 30, width(), 16), Qt::AlignCenter, text());
    }

private:
    QString m_symbol;
};

} // namespace

void SettingsTabState::setTab(SettingsOpener::Tab tab)
{
    if (tab == m_tab)
        return;
    // Stored before the signal, so a slot that calls tab() reads the new value.
    m_tab = tab;
    Q_EMIT tabChanged();
}

QString SettingsWindow::title(SettingsOpener::Tab tab)
{
    const QString raw = SettingsOpener::rawValue(tab);
    // Upper-cases the first letter only, so "general" would become "General". An empty string
    // stays empty.
    return raw.left(1).toUpper() + raw.mid(1);
}

QString SettingsWindow::symbol(SettingsOpener::Tab tab)
{
    // There is no default case, so a compiler can warn about a tab without a symbol; the empty
    // return is for values outside the enumerators listed.
    switch (tab) {
    case SettingsOpener::Tab::general: return QStringLiteral("gearshape");
    case SettingsOpener::Tab::shortcuts: return QStringLiteral("keyboard");
    case SettingsOpener::Tab::alerts: return QStringLiteral("bell.badge");
    case SettingsOpener::Tab::sets: return QStringLiteral("display");
    case SettingsOpener::Tab::presentation: return QStringLiteral("rectangle.on.rectangle.slash");
    }
    return {};
}

SettingsWindow::SettingsWindow(Services services, SettingsTabState& state, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
    , m_services(std::move(services))
    , m_state(state)
{
    // Checked in debug builds only; the pane makers dereference the model.
    Q_ASSERT(m_services.model);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolbar = new QWidget(this);
    auto* items = new QHBoxLayout(toolbar);
    items->setContentsMargins(8, 6, 8, 6);
    items->setSpacing(2);
    items->addStretch(1);
    m_buttons = new QButtonGroup(this);
    // Exclusive, so checking one button unchecks the one before it, and idToggled fires for both.
    m_buttons->setExclusive(true);
    m_stack = new QStackedWidget(this);
    m_stack->setFixedSize(paneWidth, paneHeight);
    // The values of the tabs must be distinct and smaller than allTabs.size(), because they index
    // m_panes, whose at() throws when out of range.
    for (SettingsOpener::Tab tab : SettingsOpener::allTabs) {
        auto* button = new SettingsTabButton(symbol(tab), title(tab), toolbar);
        button->setObjectName(SettingsOpener::rawValue(tab));
        items->addWidget(button);
        m_buttons->addButton(button, int(tab));
        QWidget* pane = nullptr;
        // Every tab needs a case here, as the pane is used right after the switch.
        switch (tab) {
        case SettingsOpener::Tab::general: pane = makeGeneralPane(); break;
        case SettingsOpener::Tab::shortcuts: pane = makeShortcutsPane(); break;
        case SettingsOpener::Tab::alerts: pane = makeAlertsPane(); break;
        case SettingsOpener::Tab::sets: pane = makeSetsPane(); break;
        case SettingsOpener::Tab::presentation: pane = makePresentationPane(); break;
        }
        pane->setFixedSize(paneWidth, paneHeight);
        m_panes.at(size_t(tab)) = pane;
        // The stack becomes the pane's parent and deletes it; m_panes only holds pointers for
        // lookup.
        m_stack->addWidget(pane);
    }
    // Together with the stretch added before the buttons, this keeps them centred in the toolbar.
    items->addStretch(1);
    layout->addWidget(toolbar);
    layout->addWidget(new HairlineDivider(this));
    layout->addWidget(m_stack);

    // A click and `select` alike: the pane, the title and the remembered tab follow.
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // The button being unchecked reports here too and must not switch the pane back.
        if (!on)
            return;
        const auto tab = SettingsOpener::Tab(id);
        m_stack->setCurrentWidget(m_panes.at(size_t(id)));
        m_state.setTab(tab);
        setWindowTitle(title(tab));
    });
    // Comes after the connect, so this first selection already runs the handler and shows the
    // remembered tab's pane.
    select(m_state.tab());
    // Comes last, since the size hint takes in the toolbar and the divider as well as the fixed
    // pane size.
    setFixedSize(sizeHint());
}

void SettingsWindow::select(SettingsOpener::Tab tab)
{
    // A button that is already checked sends no signal, so selecting the current tab leaves the
    // pane and the stored tab as they are.
    if (QAbstractButton* button = m_buttons->button(int(tab)))
        button->setChecked(true);
    setWindowTitle(title(tab));
}

SettingsOpener::Tab SettingsWindow::currentTab() const
{
    // checkedId is -1 while no button is checked; max turns that into 0.
    return SettingsOpener::Tab(std::max(0, m_buttons->checkedId()));
}

QWidget* SettingsWindow::pane(SettingsOpener::Tab tab) const
{
    return m_panes.at(size_t(tab));
}

QAbstractButton* SettingsWindow::tabButton(SettingsOpener::Tab tab) const
{
    return m_buttons->button(int(tab));
}

QWidget* SettingsWindow::makeGeneralPane()
{
    // No parent is passed here or in the other pane makers; the constructor hands each pane to
    // m_stack.
    return new GeneralSettings(*m_services.model, m_services.general);
}

QWidget* SettingsWindow::makeShortcutsPane()
{
    // Settings are needed as much as the hot keys, because the pane takes both by reference.
    if (m_services.hotKeys && m_services.settings)
        return new ShortcutSettings(*m_services.model, *m_services.hotKeys, *m_services.settings);
    auto* missing = new QWidget;
    auto* layout = new QVBoxLayout(missing);
    layout->addWidget(new ThemedLabel(tr("Global shortcuts aren’t available on this desktop."), Theme::systemFont(13),
                                      &Theme::textSecondary(), missing),
                      0, Qt::AlignCenter);
    return missing;
}

QWidget* SettingsWindow::makeAlertsPane()
{
    return new AlertSettings(*m_services.model, m_services.alerts);
}

QWidget* SettingsWindow::makeSetsPane()
{
    AppModel* model = m_services.model;
    // The actions capture the model's pointer, not the window, and ask it for deskOps() at each
    // call, so the model must outlive the pane.
    return new SetSettingsPane(*model, {[model] { model->deskOps().saveCurrentSet(); }, [model](DesktopSet& set) { model->deskOps().deleteSet(set); }});
}

QWidget* SettingsWindow::makePresentationPane()
{
    // An empty widget stands in without a catalogue, because the constructor needs a pane for
    // every tab.
    if (!m_services.appCatalogue)
        return new QWidget;
    return new PresentationSettingsPane(m_services.model->prefs(), *m_services.appCatalogue);
}

void SettingsWindow::placeOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // After the centring, so a place saved by an earlier run wins.
    if (m_services.settings) {
        const QVariant saved = m_services.settings->value(kSettingsFrameKey);
        // A saved corner that is on no screen now, say (2500, 300) when only a 1920 × 1080 screen
        // at the origin is left, is ignored and the window stays centred.
        if (saved.canConvert<QPoint>() && QGuiApplication::screenAt(saved.toPoint()))
            move(saved.toPoint());
    }
    // Set after the moves above, so moveEvent does not write them back as a place the user chose.
    m_placed = true;
}

void SettingsWindow::keyPressEvent(QKeyEvent* event)
{
    // Reached when no control took the key (a shortcut being recorded keeps its Escape): Escape
    // closes the window, as in any settings window of the desktop.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Without WA_DeleteOnClose this only hides the window, so the opener's pointer stays valid
        // for the next open.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Moves made before the window is placed or while it is hidden are not the user's and must not
    // replace the saved place. pos() and move() both count the window frame, so a restored window
    // does not creep by the height of its title bar.
    if (m_placed && isVisible() && m_services.settings)
        m_services.settings->setValue(kSettingsFrameKey, pos());
}

SettingsWindowOpener::SettingsWindowOpener(SettingsWindow::Services services, std::function<void()> activate)
    : m_services(std::move(services))
    , m_activate(std::move(activate))
{
}

// Members are destroyed in reverse order, the window before the tab state it refers to, so m_state
// must stay declared above m_window.
SettingsWindowOpener::~SettingsWindowOpener() = default;

void SettingsWindowOpener::open(std::optional<SettingsOpener::Tab> tab)
{
    // Without a tab the last one shown comes back: General at first, or Sets if the user closed
    // the window there.
    const SettingsOpener::Tab shown = tab.value_or(m_state.tab());
    if (!m_window) {
        m_window = std::make_unique<SettingsWindow>(m_services, m_state);
        // Placed once only; later opens leave the window where the user put it.
        m_window->placeOnScreen();
    }
    m_window->select(shown);
    if (m_activate)
        m_activate();
    AboveDesk::bringToFront(*m_window);
}
