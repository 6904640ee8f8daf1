#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class AppPlatform;
class CapturePanelService;
class HotKeys;
class QGridLayout;
class QSettings;

// The content of the help window: what can be done from the keyboard or by gesture, with the
// user's global hot keys as key caps, then the shorthand cheat sheet, whose entries open Quick
// Capture holding them.
class HelpView : public QWidget {
    Q_OBJECT
public:
    struct Row {
        QString title;
        // One key cap each; an empty caption is a hot key without a shortcut and is not shown.
        QStringList keys;
        // The captions of `keys` that act only while a Dorvane window has the keyboard (the app's
        // own menu keys), unlike the hot keys, which act from anywhere.
        QStringList inApp = {};
        bool operator==(const Row&) const = default;
    };

    HelpView(const HotKeys* hotKeys, std::function<void(const QString&)> tryInCapture, QWidget* parent = nullptr);

    // The rows, built afresh from the hot keys' current shortcuts.
    static QList<Row> rows(const HotKeys* hotKeys);
    // A shortcut as a key cap shows it ("Ctrl+Shift+N"), from its portable text.
    static QString keyCaption(const QString& portable);

    // Rebuilds the rows, so shortcuts changed in the settings show.
    void reload();
    const QList<Row>& shownRows() const { return m_rows; }

private:
    const HotKeys* m_hotKeys;
    std::function<void(const QString&)> m_tryInCapture;
    QGridLayout* m_grid;
    QList<Row> m_rows;
};

// The one help window "Shortcuts & Shorthand", made at the first opening and kept; closing it only
// hides it. Its frame is remembered under "HelpWindow"; a new window opens centred.
class HelpWindow : public QObject {
    Q_OBJECT
public:
    static constexpr int width = 620;
    static constexpr int height = 640;

    HelpWindow(const HotKeys* hotKeys, CapturePanelService* capture, AppPlatform* app, QSettings* settings,
               QObject* parent = nullptr);
    ~HelpWindow() override;

    void show();
    // Nothing until the first `show`.
    QWidget* window() const { return m_window; }
    HelpView* view() const { return m_view; }
    // Opens Quick Capture holding the text; the help window stays.
    void tryInCapture(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void create();

    const HotKeys* m_hotKeys;
    CapturePanelService* m_capture;
    AppPlatform* m_app;
    QSettings* m_settings;
    QPointer<QWidget> m_window;
    HelpView* m_view = nullptr;
};
