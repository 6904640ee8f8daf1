/*
 * Edits the list of call apps and the switch that goes with it, writing both to the prefs at once.
 * The list changes along one path: remove, add and restoreDefaults each hand a complete new list
 * to setApps, which keeps it, stores it and has buildRows replace the row widgets. The catalogue
 * supplies names and icons for the rows and the running applications for the menu, which is filled
 * anew each time it opens. The prefs and the catalogue are held by reference and have to outlive
 * the pane.
 */
#include "Settings/PresentationSettingsPane.h"

#include "Settings/SettingsForm.h"

#include "Model/PresentationApps.h"
#include "Store/Prefs.h"
#include "UI/Icons.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int iconSize = 18;
// The limit is 4194304 bytes, and a file of exactly that size is still read.
constexpr qint64 maxIconFile = 4 * 1024 * 1024;

// An application's icon at 18 × 18; a plain window symbol where the desktop has none for it.
class AppIconView : public QLabel {
public:
    AppIconView(const QIcon& icon, QWidget* parent) : QLabel(parent), m_icon(icon)
    {
        setFixedSize(iconSize, iconSize);
        if (!m_icon.isNull())
            setPixmap(m_icon.pixmap(iconSize, iconSize));
    }

protected:
    // A null icon has no pixmap to show, so the symbol is painted in place of the label's own
    // content.
    void paintEvent(QPaintEvent* event) override
    {
        if (!m_icon.isNull()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Icons::paint(painter, QRectF(rect()), u"macwindow", 13, Theme::textSecondary().resolve(Theme::appearanceOf(this)));
    }

private:
    QIcon m_icon;
};

} // namespace

PresentationSettingsPane::PresentationSettingsPane(Prefs& prefs, const AppCatalogue& apps, QWidget* parent)
    : QWidget(parent), m_prefs(prefs), m_catalogue(apps), m_apps(PresentationApps::stored(prefs))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    outer->addWidget(form);

    SettingsSection* general = form->addSection();
    m_auto = new SettingsSwitch;
    // Set before the handler is connected, so showing the stored value does not write it again.
    m_auto->setChecked(m_prefs.boolValue(PresentationApps::enabledKey));
    connect(m_auto, &QAbstractButton::toggled, this, [this](bool on) { m_prefs.setValue(PresentationApps::enabledKey, on); });
    general->addRow(QStringLiteral("Turn on Presentation Mode when a call app is in front"), m_auto);
    general->setFooter(QStringLiteral("Presentation Mode hides every sticky, pad and widget until you turn it off. "
                                      "The desktop has no public way to keep a window out of a screen share, so "
                                      "Dorvane hides them instead."));

    m_list = form->addSection(QStringLiteral("Call apps"));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_add = new QPushButton(QStringLiteral("Add Running App"));
    m_menu = new QMenu(m_add);
    m_add->setMenu(m_menu);
    // The running applications change all the time: the menu is made as it opens.
    connect(m_menu, &QMenu::aboutToShow, this, &PresentationSettingsPane::buildMenu);
    buttons->addWidget(m_add);
    m_restore = new QPushButton(QStringLiteral("Restore Defaults"));
    connect(m_restore, &QPushButton::clicked, this, &PresentationSettingsPane::restoreDefaults);
    buttons->addWidget(m_restore);
    buttons->addStretch();
    form->addLayout(buttons);

    // This comes last because buildRows needs both the list section and the add button.
    buildRows();
}

void PresentationSettingsPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the switch is read again on a showing, and the blocked signal keeps that from storing
    // it. The list stays the pane's own copy.
    const QSignalBlocker quiet(m_auto);
    m_auto->setChecked(m_prefs.boolValue(PresentationApps::enabledKey));
}

// An empty value gives a null icon, an absolute path is read as a file, and anything else, such as
// "editor", is looked up in the icon theme.
QIcon PresentationSettingsPane::appIcon(const QString& icon)
{
    if (icon.isEmpty())
        return {};
    if (QFileInfo(icon).isAbsolute()) {
        // Another program's file: only a regular one of a sane size is read, never a FIFO or a device.
        const QFileInfo file(icon);
        return file.isFile() && file.size() <= maxIconFile ? QIcon(icon) : QIcon();
    }
    return QIcon::fromTheme(icon);
}

// Makes every row afresh from m_apps. The widget pointers in an earlier result of rows() are
// therefore good only until the next change of the list.
void PresentationSettingsPane::buildRows()
{
    // Fetched before setRows, since afterwards the section lists the new rows and the old ones
    // could no longer be found for deletion.
    QList<QWidget*> old = m_list->rows();
    m_rows.clear();
    QList<QWidget*> rows;
    for (const QString& id : std::as_const(m_apps)) {
        QWidget* widget = SettingsSection::makeRow();
        // The cast is unchecked and relies on makeRow giving the row a QHBoxLayout.
        auto* layout = static_cast<QHBoxLayout*>(widget->layout());
        Row row;
        row.id = id;
        // An id the catalogue does not know still gets a row, with the id as its title and no
        // icon, so the user can remove it.
        if (const std::optional<AppCatalogue::App> app = m_catalogue.application(id)) {
            row.icon = new AppIconView(appIcon(app->icon), widget);
            layout->addWidget(row.icon);
            row.title = new QLabel(widget);
            // Plain text keeps markup in an application's name from being interpreted.
            row.title->setTextFormat(Qt::PlainText);
            row.title->setText(app->name.isEmpty() ? id : app->name);
        } else {
            row.title = SettingsSection::caption(id, widget);
            row.title->setWordWrap(false);
            row.title->setFont(font());
        }
        layout->addWidget(row.title, 1);
        row.remove = new SymbolButton(QStringLiteral("minus.circle"), Theme::textSecondary(), QStringLiteral("Remove"),
                                      [this, id] { remove(id); }, widget);
        row.remove->setAccessibleName(QStringLiteral("Remove ") + id);
        layout->addWidget(row.remove);
        m_rows << row;
        rows << widget;
    }
    m_list->setRows(rows);
    m_add->setEnabled(m_apps.size() < PresentationApps::maxApps);
    // A click on a row's remove button leads here while that button is still handling it, so the
    // old widgets are deleted only once control is back in the event loop.
    for (QWidget* widget : old)
        widget->deleteLater();
}

QList<AppCatalogue::App> PresentationSettingsPane::candidates() const
{
    QList<AppCatalogue::App> offered;
    for (const AppCatalogue::App& app : m_catalogue.running()) {
        if (!app.id.isEmpty() && !m_apps.contains(app.id))
            offered << app;
    }
    return offered;
}

void PresentationSettingsPane::buildMenu()
{
    m_menu->clear();
    for (const AppCatalogue::App& app : candidates()) {
        // Another program's name, shown as it is: an "&" is not a shortcut mark.
        QString title = app.name.isEmpty() ? app.id : app.name;
        // A name such as "R&D" becomes "R&&D", which the menu shows as "R&D".
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = m_menu->addAction(appIcon(app.icon), title);
        const QString id = app.id;
        connect(action, &QAction::triggered, this, [this, id] { add(id); });
    }
}

void PresentationSettingsPane::setApps(const QStringList& apps)
{
    m_apps = apps;
    PresentationApps::store(m_prefs, m_apps);
    buildRows();
}

void PresentationSettingsPane::remove(const QString& id)
{
    QStringList apps = m_apps;
    apps.removeAll(id);
    setApps(apps);
}

void PresentationSettingsPane::add(const QString& id)
{
    // The list is read back only up to its cap.
    if (m_apps.size() >= PresentationApps::maxApps)
        return;
    setApps(m_apps + QStringList{id});
}

void PresentationSettingsPane::restoreDefaults()
{
    // The defaults replace the whole list, so apps the user had added go as well.
    setApps(PresentationApps::defaults());
}
