#include "QtAppPlatform.h"

#include "ColorScheme.h"
#include "Model/AppModel.h"
#include "Shell/MainMenu.h"
#include "Store/Prefs.h"
#include "UI/FloatingPanel.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

QtAppPlatform::QtAppPlatform(const ColorScheme* desktop, QObject* parent) : QObject(parent), m_desktop(desktop)
{
    if (!desktop)
        return;
    connect(desktop, &ColorScheme::preferenceChanged, this, [this] {
        if (m_appearanceApplied)
            applyAppearance();
    });
}

void QtAppPlatform::setActivationPolicy(ActivationPolicy policy)
{
    if (policy == m_policy)
        return;
    m_policy = policy;
    Q_EMIT activationPolicyChanged();
}

void QtAppPlatform::applyAppearance()
{
    m_appearanceApplied = true;
    Theme::applyAppearance(
        AppModel::shared().prefs().appearance(), m_desktop ? m_desktop->preference() : ColorScheme::Preference::none);
}

void QtAppPlatform::installMainMenu(MainMenu& menu)
{
    m_menu = &menu;
    menu.installKeyEquivalents();
}

void QtAppPlatform::activate()
{
    const QList<QPointer<QWidget>> hidden = std::exchange(m_hidden, {});
    for (const QPointer<QWidget>& window : hidden) {
        if (window)
            window->show();
    }
}

void QtAppPlatform::hide()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The desk's windows stay on the desktop while the app is hidden.
        if (qobject_cast<FloatingPanel*>(window))
            continue;
        if (window->isVisible() && !(window->windowType() == Qt::Popup)) {
            m_hidden.append(window);
            window->hide();
        }
    }
}

void QtAppPlatform::terminate()
{
    // Qt's quit first closes every window and gives up when one refuses (the notes window that
    // keeps to the task bar does): the app's quit leaves every event loop regardless, modal ones
    // included, and the quit sequence runs on the way out.
    QCoreApplication::quit();
    QCoreApplication::exit(0);
}

void QtAppPlatform::openURL(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}

int QtAppPlatform::runCriticalAlert(const QString& message, const QString& informativeText, const QStringList& buttons)
{
    activate();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Dorvane"), message);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(informativeText);
    QList<QAbstractButton*> added;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        QPushButton* button = box.addButton(buttons.at(i), i == 0 ? QMessageBox::AcceptRole : QMessageBox::ActionRole);
        if (i == 0)
            box.setDefaultButton(button);
        added.append(button);
    }
    box.exec();
    return int(added.indexOf(box.clickedButton()));
}
