#pragma once

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

class AppPlatform;
class QLabel;

// The About panel: the app's name, version and icon, and a short credits text with links to the
// product's pages. One panel per process, brought to the front again on each opening.
class AboutPanel : public QDialog {
    Q_OBJECT
public:
    explicit AboutPanel(AppPlatform* app, QWidget* parent = nullptr);

    // The credits as rich text: two lines, the three links on one centred line (each followed by
    // three spaces), then the acknowledgement of the hot-key component. The links take the given
    // colour (the palette's when none).
    static QString creditsHtml(const QColor& linkColor = QColor());
    // The links in order, as (title, address).
    static QList<QPair<QString, QUrl>> creditLinks();

    QLabel* credits() const { return m_credits; }

    // Activates the app and orders the panel front.
    void present();

protected:
    void changeEvent(QEvent* event) override;

private:
    // The links follow the accent colour of the appearance the panel draws in.
    void updateCredits();

    AppPlatform* m_app;
    QLabel* m_credits = nullptr;
    QColor m_linkColor;
};
