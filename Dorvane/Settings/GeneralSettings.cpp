/*
 * Builds the form for the app's general options and ties each control to a stored preference, to
 * the login item or to an action on the notes. A change by the user is first written to the prefs
 * and then passed on through a service callback where other parts have to react. In the other
 * direction readSettings copies the prefs into the controls with their signals blocked, at
 * construction, on each showing and when the window becomes active. The login switch stands apart:
 * its state comes from the login item, and a failed change is kept as text until a later one
 * succeeds.
 */
#include "Settings/GeneralSettings.h"

#include "LoginItem.h"
#include "Model/AppModel.h"
#include "Model/NoteOps.h"
#include "Settings/SettingsForm.h"
#include "Store/Prefs.h"
#include "UI/ThemedLabel.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Each key serves both the reading and the writing below, so a changed string cuts its control off
// from the value already stored.
const QString kGeneralShowInDock = QStringLiteral("showInDock");
const QString kGeneralAppearance = QStringLiteral("appearance");
const QString kGeneralDefaultColor = QStringLiteral("defaultColor");
const QString kGeneralDefaultFloat = QStringLiteral("defaultFloat");
const QString kGeneralShowWidgets = QStringLiteral("showWidgets");
const QString kGeneralMenuBarText = QStringLiteral("menuBarText");
const QString kGeneralShowHints = QStringLiteral("showHints");

// Only the first letter changes, so a raw value such as "darkBlue" would be shown as "DarkBlue".
QString generalPaneTitle(const QString& raw)
{
    return raw.isEmpty() ? raw : raw.left(1).toUpper() + raw.mid(1);
}

// The colour picker's swatch: a filled circle in the colour's fixed paper tone.
QIcon swatchIcon(PaperColor color)
{
    // At a pixel ratio of 2 the 28 pixels make a 14 by 14 icon, and the painter works in those
    // units: the circle runs from 1.5 to 12.5, which leaves the same margin on both sides.
    QPixmap pixmap(28, 28);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(swatchColor(color));
    painter.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    return QIcon(pixmap);
}

// Services may be left unset, and calling an empty std::function throws.
void runIfSet(const std::function<void()>& work)
{
    if (work)
        work();
}

} // namespace

GeneralSettings::GeneralSettings(AppModel& model, Services services, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_services(std::move(services))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);
    // The handlers below capture this reference and use the model's prefs long after the
    // constructor has returned, so the model has to outlive the pane.
    Prefs& prefs = m_model.prefs();

    SettingsSection* app = form->addSection();
    m_login = new SettingsSwitch;
    app->addRow(tr("Open Dorvane when you log in"), m_login);
    // Desktops start autostart entries without asking; the note stays for a login item that waits.
    m_approval = app->addCaption(tr("Allow Dorvane in your desktop’s startup applications."));
    m_error = app->addCaption(QString(), &Theme::red());
    m_error->setObjectName(QStringLiteral("loginError"));
    m_dock = new SettingsSwitch;
    app->addRow(tr("Show in task bar"), m_dock);
    m_menuBarText = new SettingsSwitch;
    app->addRow(tr("Show next reminder in the tray"), m_menuBarText);

    SettingsSection* look = form->addSection(tr("Look"));
    m_appearance = new QComboBox;
    // The raw value goes in as item data: it is what gets stored and what readSettings searches
    // for, while the title is only for show.
    for (Prefs::Appearance option : Prefs::allAppearances) {
        const QString raw = Prefs::rawValue(option);
        m_appearance->addItem(generalPaneTitle(raw), raw);
    }
    look->addRow(tr("Appearance"), m_appearance);
    m_color = new QComboBox;
    for (PaperColor color : allPaperColors)
        m_color->addItem(swatchIcon(color), generalPaneTitle(rawValue(color)), rawValue(color));
    look->addRow(tr("New sticky colour"), m_color);
    m_float = new QComboBox;
    m_float->addItem(tr("Float above windows"), true);
    m_float->addItem(tr("Stay on the desktop"), false);
    look->addRow(tr("New stickies"), m_float);
    m_widgets = new SettingsSwitch;
    look->addRow(tr("Today & Resurfaced widgets on the desktop"), m_widgets);
    m_hints = new SettingsSwitch;
    look->addRow(tr("Shortcuts card on the desktop"), m_hints);

    SettingsSection* data = form->addSection(tr("Data"));
    auto* actions = new QWidget;
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(12, 4, 12, 4);
    auto* import = new QPushButton(tr("Import Notes…"), actions);
    auto* exportAll = new QPushButton(tr("Export All as Markdown…"), actions);
    auto* restore = new QPushButton(tr("Restore Sample Notes…"), actions);
    restore->setObjectName(QStringLiteral("destructive"));
    row->addWidget(import, 0, Qt::AlignVCenter);
    row->addWidget(exportAll, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(restore, 0, Qt::AlignVCenter);
    data->addRow(actions);
    data->addCaption(tr("Everything is stored on this computer only."));

    // The settings are read before the handlers are connected. Filling an empty combo box selects
    // its first item and signals a change, so handlers connected any earlier would write that
    // first option over the stored one.
    readSettings();

    connect(m_login, &QAbstractButton::toggled, this, [this](bool on) { setLoginItem(on); });
    // The value has to be stored first, because applyDockSetting reads it back from the prefs.
    connect(m_dock, &QAbstractButton::toggled, this, [this, &prefs](bool on) {
        prefs.setValue(kGeneralShowInDock, on);
        applyDockSetting();
    });
    connect(m_menuBarText, &QAbstractButton::toggled, this, [this, &prefs](bool on) {
        prefs.setValue(kGeneralMenuBarText, on);
        runIfSet(m_services.tickAlerts);
    });
    connect(m_appearance, &QComboBox::currentIndexChanged, this, [this, &prefs] {
        prefs.setValue(kGeneralAppearance, m_appearance->currentData());
        runIfSet(m_services.applyAppearance);
    });
    connect(m_color, &QComboBox::currentIndexChanged, this,
            [this, &prefs] { prefs.setValue(kGeneralDefaultColor, m_color->currentData()); });
    connect(m_float, &QComboBox::currentIndexChanged, this,
            [this, &prefs] { prefs.setValue(kGeneralDefaultFloat, m_float->currentData()); });
    connect(m_widgets, &QAbstractButton::toggled, this, [this, &prefs](bool on) {
        prefs.setValue(kGeneralShowWidgets, on);
        runIfSet(m_services.refreshWidgets);
    });
    connect(m_hints, &QAbstractButton::toggled, this, [this, &prefs](bool on) {
        prefs.setValue(kGeneralShowHints, on);
        applyShortcutsCard();
    });
    connect(import, &QPushButton::clicked, this, [this] { m_model.noteOps().importNotes(); });
    // The notes are fetched at the click, so the export covers those that exist then.
    connect(exportAll, &QPushButton::clicked, this, [this] { m_model.noteOps().exportNotesAsMarkdown(m_model.notes()); });
    connect(restore, &QPushButton::clicked, this, [this] { runIfSet(m_services.restoreSampleNotes); });
}

bool GeneralSettings::loginItem() const
{
    return m_login->isChecked();
}

// Signals stay blocked while a control is set; otherwise reading a setting would write it back and
// run its service. The login switch is not touched here, only its two captions.
void GeneralSettings::readSettings()
{
    const Prefs& prefs = m_model.prefs();
    const auto setSwitch = [](SettingsSwitch* control, bool on) {
        const QSignalBlocker quiet(control);
        control->setChecked(on);
    };
    const auto setChoice = [](QComboBox* control, const QVariant& value) {
        const QSignalBlocker quiet(control);
        // A stored value that is none of the options leaves the picker without a selection.
        control->setCurrentIndex(control->findData(value));
    };
    setSwitch(m_dock, prefs.boolValue(kGeneralShowInDock));
    setSwitch(m_menuBarText, prefs.boolValue(kGeneralMenuBarText));
    setSwitch(m_widgets, prefs.boolValue(kGeneralShowWidgets));
    setSwitch(m_hints, prefs.boolValue(kGeneralShowHints));
    setChoice(m_appearance, prefs.stringValue(kGeneralAppearance));
    setChoice(m_color, prefs.stringValue(kGeneralDefaultColor));
    setChoice(m_float, prefs.boolValue(kGeneralDefaultFloat));
    showLoginState();
}

void GeneralSettings::showLoginState()
{
    // Without a login item the status counts as not registered, which keeps the approval note
    // hidden.
    const LoginItem::Status status =
        m_services.loginItem ? m_services.loginItem->status() : LoginItem::Status::notRegistered;
    m_approval->setVisible(status == LoginItem::Status::requiresApproval);
    m_error->setVisible(m_loginError.has_value());
    m_error->setText(m_loginError.value_or(QString()));
}

void GeneralSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The login item is asked once for the toggle; the approval note on every showing.
    if (!m_loginAsked) {
        m_loginAsked = true;
        // Unblocked, this first reading would reach setLoginItem and register the app again.
        const QSignalBlocker quiet(m_login);
        m_login->setChecked(m_services.loginItem
                            && m_services.loginItem->status() == LoginItem::Status::enabled);
    }
    readSettings();
}

void GeneralSettings::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Settings written elsewhere (the tray, a confirmation) show when the window comes back.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        readSettings();
}

// Asks the login item for the change and lets the answer decide what is shown. If turning it on
// fails while the item is not enabled, the error text is kept, the switch goes back to off and the
// red caption appears; a change that succeeds clears an earlier error.
void GeneralSettings::setLoginItem(bool on)
{
    QString error;
    const bool done = m_services.loginItem
                          ? (on ? m_services.loginItem->registerApp(&error) : m_services.loginItem->unregisterApp(&error))
                          : false;
    // With no login item the change counts as failed, so the switch returns to off with this text.
    if (!m_services.loginItem)
        error = tr("Starting at login isn’t available here.");
    if (done) {
        m_loginError.reset();
    } else {
        m_loginError = error;
        // Back to the real state without asking the service to change again.
        const QSignalBlocker quiet(m_login);
        m_login->setChecked(m_services.loginItem
                            && m_services.loginItem->status() == LoginItem::Status::enabled);
    }
    showLoginState();
}

void GeneralSettings::applyDockSetting()
{
    // While the notes window is visible the new value is stored but not applied. A missing
    // callback counts as no window.
    if (m_services.notesWindowVisible && m_services.notesWindowVisible())
        return;
    if (m_services.setShowInDock)
        m_services.setShowInDock(m_model.prefs().boolValue(kGeneralShowInDock));
}

void GeneralSettings::applyShortcutsCard()
{
    // The prefs decide, not an argument, so a caller stores the new value before calling. When the
    // card is turned off, false is written after the hide callback has run and is therefore the
    // value that stands.
    if (m_model.prefs().boolValue(kGeneralShowHints)) {
        runIfSet(m_services.showShortcutsCard);
    } else {
        runIfSet(m_services.hideShortcutsCard);
        m_model.prefs().setValue(kGeneralShowHints, false);
    }
}
