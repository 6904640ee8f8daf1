#pragma once

#include <QKeyCombination>
#include <QWidget>

#include <functional>

class HotKeys;
class QSettings;

// The box that records one hot key's shortcut. A click starts recording: the keyboard is held
// (so the app's own hot keys stay quiet) until a usable combination is pressed, Escape cancels
// or the box loses focus. A combination the desktop cannot grab, or one another name has, is
// refused and the reason is reported for the row. The cross clears the shortcut.
class ShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    // `titleOf` names another hot key in a refusal ("already used for Quick Capture").
    ShortcutRecorder(HotKeys& hotKeys, QSettings& settings, QString name, std::function<QString(const QString&)> titleOf,
                     QWidget* parent = nullptr);

    const QString& name() const { return m_name; }
    bool recording() const { return m_recording; }
    // What the box shows: the shortcut in the desktop's words, empty when none.
    QString shownText() const;

    void startRecording();
    void cancelRecording();
    // Stores the combination for this name and grabs it; empty when it was taken, else why not.
    QString record(QKeyCombination keys);
    void clear();

    QSize sizeHint() const override { return QSize(164, 24); }

Q_SIGNALS:
    // The row's note: why a combination was refused, or empty.
    void messageChanged(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF clearBox() const;
    void stopRecording();
    void setMessage(const QString& message);

    HotKeys& m_hotKeys;
    QSettings& m_settings;
    QString m_name;
    std::function<QString(const QString&)> m_titleOf;
    bool m_recording = false;
    Qt::KeyboardModifiers m_held;
    QString m_message;
};
