#include "AboutPanel.h"

#include "Shell/AppPlatform.h"
#include "Shell/Links.h"
#include "UI/Icons.h"
#include "UI/Theme.h"
#include "UI/ThemedLabel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

QPixmap appIcon(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF paper(side * 0.12, side * 0.12, side * 0.76, side * 0.76);
    painter.fillPath(Theme::continuousRoundedRect(paper, side * 0.08), paperColor(PaperColor::lemon).light);
    Icons::paint(painter, paper, u"note.text", side * 0.36, inkColor(PaperColor::lemon).light);
    return pixmap;
}

} // namespace

QList<QPair<QString, QUrl>> AboutPanel::creditLinks()
{
    return {{QStringLiteral("Website"), Links::website()},
            {QStringLiteral("Privacy"), Links::privacy()},
            {QStringLiteral("Terms"), Links::terms()}};
}

QString AboutPanel::creditsHtml()
{
    QString links;
    for (const auto& [title, url] : creditLinks()) {
        links += QStringLiteral("<a href=\"%1\">%2</a>&nbsp;&nbsp;&nbsp;")
                     .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), title.toHtmlEscaped());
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
    icon->setPixmap(appIcon(64));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    auto* name = new QLabel(QStringLiteral("Dorvane"), this);
    name->setTextFormat(Qt::PlainText);
    name->setFont(Theme::systemFont(14, QFont::Bold));
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);

    const QString version = QCoreApplication::applicationVersion();
    auto* versionLabel = new QLabel(version.isEmpty() ? QString() : QStringLiteral("Version %1").arg(version), this);
    versionLabel->setTextFormat(Qt::PlainText);
    versionLabel->setFont(Theme::systemFont(11));
    versionLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(versionLabel);

    m_credits = new ThemedLabel(&Theme::textSecondary(), this);
    m_credits->setTextFormat(Qt::RichText);
    m_credits->setText(creditsHtml());
    m_credits->setFont(Theme::systemFont(11));
    m_credits->setWordWrap(true);
    m_credits->setAlignment(Qt::AlignCenter);
    m_credits->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_credits->setOpenExternalLinks(false);
    connect(m_credits, &QLabel::linkActivated, this, [this](const QString& link) {
        if (m_app)
            m_app->openURL(QUrl(link));
    });
    layout->addWidget(m_credits);
    setFixedWidth(300);
}

void AboutPanel::present()
{
    if (m_app)
        m_app->activate();
    show();
    raise();
    activateWindow();
}
