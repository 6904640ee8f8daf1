/*
 * Lays out a small fixed-width dialog and keeps the colour of its credit links in step with the
 * theme. That colour is part of the credits markup, so a new accent means building the text again;
 * the last colour used is remembered so that other palette changes cost little. Activated links go
 * out through the platform object, and do nothing when there is none.
 */
#include "AboutPanel.h"

#include "Shell/AppPlatform.h"
#include "Shell/Links.h"
#include "UI/AboveDesk.h"
#include "UI/AppIcon.h"
#include "UI/Theme.h"
#include "UI/ThemedLabel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

QList<QPair<QString, QUrl>> AboutPanel::creditLinks()
{
    return {{QStringLiteral("Website"), Links::website()},
            {QStringLiteral("Privacy"), Links::privacy()},
            {QStringLiteral("Terms"), Links::terms()}};
}

QString AboutPanel::creditsHtml(const QColor& linkColor)
{
    // Rich text takes its link colour from the application palette when it is parsed, so the
    // colour is written into the links themselves.
    const QString style = linkColor.isValid() ? QStringLiteral(" style=\"color:%1\"").arg(linkColor.name()) : QString();
    QString links;
    for (const auto& [title, url] : creditLinks()) {
        // Filling all three places in one call matters: an encoded address may hold text such as
        // %20, which a chained arg() would take for another place marker. The address is escaped
        // as well as encoded, since an ampersand in a query would otherwise be read as the start
        // of an HTML entity.
        links += QStringLiteral("<a href=\"%1\"%3>%2</a>&nbsp;&nbsp;&nbsp;")
                     .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), title.toHtmlEscaped(), style);
    }
    return QStringLiteral("<p align=\"center\">Stickies that know what time it is.<br>"
                          "Everything stays on this computer.<br><br>%1<br><br>"
                          "Global hot keys use libxcb, MIT License, by Bart Massey, Jamey Sharp and Josh Triplett.</p>")
        .arg(links);
}

AboutPanel::AboutPanel(AppPlatform* app, QWidget* parent) : QDialog(parent), m_app(app)
{
    setWindowTitle(QStringLiteral("About Dorvane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(8);

    auto* icon = new QLabel(this);
    // The application's own icon, as the window icon carries it.
    const QIcon appIcon = QApplication::windowIcon().isNull() ? AppIcon::icon() : QApplication::windowIcon();
    icon->setPixmap(appIcon.pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    auto* name = new QLabel(QStringLiteral("Dorvane"), this);
    name->setTextFormat(Qt::PlainText);
    name->setFont(Theme::systemFont(14, QFont::Bold));
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);

    const QString version = QCoreApplication::applicationVersion();
    // With no version set the label stays empty but keeps its place in the layout.
    auto* versionLabel = new QLabel(version.isEmpty() ? QString() : QStringLiteral("Version %1").arg(version), this);
    versionLabel->setTextFormat(Qt::PlainText);
    versionLabel->setFont(Theme::systemFont(11));
    versionLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(versionLabel);

    m_credits = new ThemedLabel(&Theme::textSecondary(), this);
    m_credits->setTextFormat(Qt::RichText);
    // Needs the label to exist already. The remembered colour starts out invalid, so the first
    // valid accent differs from it and the text gets set.
    updateCredits();
    m_credits->setFont(Theme::systemFont(11));
    m_credits->setWordWrap(true);
    m_credits->setAlignment(Qt::AlignCenter);
    m_credits->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With this off, QLabel emits linkActivated instead of opening the address itself, which is
    // what lets the handler below pass it to the platform object.
    m_credits->setOpenExternalLinks(false);
    connect(m_credits, &QLabel::linkActivated, this, [this](const QString& link) {
        if (m_app)
            m_app->openURL(QUrl(link));
    });
    layout->addWidget(m_credits);
    setFixedWidth(300);
}

void AboutPanel::updateCredits()
{
    const QColor link = Theme::accent().resolve(Theme::appearanceOf(this));
    if (link == m_linkColor)
        return;
    m_linkColor = link;
    m_credits->setText(creditsHtml(link));
}

void AboutPanel::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The label is null until the constructor reaches it, and a palette change could be delivered
    // before then.
    if (event->type() == QEvent::PaletteChange && m_credits)
        updateCredits();
}

void AboutPanel::present()
{
    if (m_app)
        m_app->activate();
    AboveDesk::bringToFront(*this);
}
