/*
 * Shows one named shortcut and records another from the keyboard. A click or a key starts
 * recording, which grabs the keyboard; the first usable combination ends it and goes to record,
 * which sets it in the shared HotKeys object and then either saves it or returns an error text for
 * setMessage. The shown text is read from HotKeys at each paint rather than copied, so the widget
 * repaints when shortcutChanged names its shortcut. startRecording and stopRecording keep
 * m_recording in step with the keyboard grab, so other methods must go through them.
 */
#include "Settings/ShortcutRecorder.h"

#include "HotKeys.h"
#include "Store/HotKeyName.h"
#include "UI/Icons.h"
#include "UI/KeyRecording.h"
#include "UI/Theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>

ShortcutRecorder::ShortcutRecorder(HotKeys& hotKeys, QSettings& settings, QString name,
                                   std::function<QString(const QString&)> titleOf, QWidget* parent)
    : QWidget(parent)
    , m_hotKeys(hotKeys)
    , m_settings(settings)
    , m_name(std::move(name))
    , m_titleOf(std::move(titleOf))
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&m_hotKeys, &HotKeys::shortcutChanged, this, [this](const QString& changed) {
        if (changed == m_name)
            update();
    });
}

QString ShortcutRecorder::shownText() const
{
    return m_hotKeys.displayText(m_name);
}

void ShortcutRecorder::startRecording()
{
    if (m_recording)
        return;
    m_recording = true;
    m_held = {};
    KeyRecording::setRecording(this, true);
    // Holding the focus lets focusOutEvent end the recording when the user turns elsewhere.
    setFocus(Qt::MouseFocusReason);
    // While the keyboard is held here the desktop sends no key to the global grabs.
    grabKeyboard();
    update();
}

// Each way out of recording passes through here, so the grab is released together with the flag.
// Does nothing when not recording, which lets clear and focusOutEvent call it unconditionally.
void ShortcutRecorder::stopRecording()
{
    if (!m_recording)
        return;
    m_recording = false;
    m_held = {};
    KeyRecording::setRecording(this, false);
    releaseKeyboard();
    update();
}

void ShortcutRecorder::cancelRecording()
{
    stopRecording();
}

// The signal goes out only on a change, so the same error twice in a row is reported once. An
// empty message removes the last error.
void ShortcutRecorder::setMessage(const QString& message)
{
    if (message == m_message)
        return;
    m_message = message;
    Q_EMIT messageChanged(message);
}

// Returns an empty string on success, otherwise the text to show. The shortcut is set first and
// checked afterwards, because whether it could be grabbed is known only once it is set.
QString ShortcutRecorder::record(QKeyCombination pressed)
{
    // A group switch does not make another shortcut; a keypad key does (Ctrl+Num+1 is not Ctrl+1).
    const QKeyCombination keys(pressed.keyboardModifiers() & ~Qt::GroupSwitchModifier, pressed.key());
    const QString shown = HotKeys::displayText(keys);
    if (!HotKeys::isUsable(keys))
        return tr("Use Ctrl, Alt or Meta with the key.");
    const std::optional<QKeyCombination> before = m_hotKeys.shortcut(m_name);
    if (!m_hotKeys.setShortcut(m_name, QKeySequence(keys))) {
        // The refusal gives no reason, so the other names are searched for one that holds the same
        // keys.
        for (const QString& other : HotKeyName::all()) {
            if (other != m_name && m_hotKeys.shortcut(other) == keys)
                return tr("%1 is already used for %2.").arg(shown, m_titleOf ? m_titleOf(other) : other);
        }
        return tr("%1 can’t be used.").arg(shown);
    }
    // A missing grab counts as a refusal only while available() is true; otherwise the shortcut is
    // kept and saved without one.
    if (m_hotKeys.available() && !m_hotKeys.isGrabbed(m_name)) {
        // Puts back the earlier shortcut, or none if there was none. Nothing has been saved yet,
        // so the stored settings need no undoing.
        m_hotKeys.setShortcut(m_name, before ? QKeySequence(*before) : QKeySequence());
        return tr("%1 is taken by another program.").arg(shown);
    }
    m_hotKeys.save(m_settings);
    return {};
}

void ShortcutRecorder::clear()
{
    stopRecording();
    m_hotKeys.removeShortcut(m_name);
    m_hotKeys.save(m_settings);
    setMessage({});
}

// The 22 pixels at the right edge, used for both drawing and hit testing: 138 to 160 in a widget
// 160 wide. The text in paintEvent leaves the same 22 free.
QRectF ShortcutRecorder::clearBox() const
{
    return QRectF(width() - 22, 0, 22, height());
}

void ShortcutRecorder::paintEvent(QPaintEvent*)
{
    const Theme::Appearance look = Theme::appearanceOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor accent = Theme::accent().resolve(look);
    painter.setPen(QPen(m_recording ? accent : Theme::hairline().resolve(look), m_recording ? 1.5 : 1));
    painter.setBrush(Theme::isDark(look) ? Theme::rgb(0xFFFFFF, 0.07) : Theme::rgb(0x000000, 0.05));
    painter.drawRoundedRect(box, 6, 6);

    QString text = shownText();
    QColor ink = Theme::text().resolve(look);
    // To show held modifiers alone, they are formatted with a filler key and the last character is
    // cut: "Ctrl+Shift+A" becomes "Ctrl+Shift+". With none held, the prompt appears.
    if (m_recording) {
        // The modifiers held so far, as they will lead the shortcut ("Ctrl+Shift+").
        text = m_held ? HotKeys::displayText(QKeyCombination(m_held, Qt::Key_A)).chopped(1) : tr("Type shortcut…");
        ink = accent;
    } else if (text.isEmpty()) {
        text = tr("Record Shortcut");
        ink = Theme::textTertiary().resolve(look);
    }
    painter.setFont(Theme::systemFont(12));
    painter.setPen(ink);
    painter.drawText(box.adjusted(8, 0, -22, 0), Qt::AlignCenter, text);
    // The same condition as in mousePressEvent, so the cross is drawn exactly when a click on it
    // clears.
    if (!m_recording && !shownText().isEmpty())
        Icons::paint(painter, clearBox(), u"xmark.circle.fill", 12, Theme::textTertiary().resolve(look));
}

void ShortcutRecorder::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (!m_recording && !shownText().isEmpty() && clearBox().contains(event->position())) {
        clear();
        return;
    }
    // While recording, a left click anywhere in the widget cancels, the clear box included.
    if (m_recording)
        cancelRecording();
    else
        startRecording();
}

void ShortcutRecorder::keyPressEvent(QKeyEvent* event)
{
    if (!m_recording) {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            startRecording();
        else if ((event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) && !event->modifiers())
            clear();
        else
            QWidget::keyPressEvent(event);
        return;
    }
    // The keypad flag is left out here so that it counts neither as a held modifier nor against a
    // plain Escape; it is put back below, where it makes a different shortcut.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier);
    // Only a bare Escape cancels; with a modifier it goes on to the check below like other keys.
    if (event->key() == Qt::Key_Escape && !modifiers) {
        cancelRecording();
        return;
    }
    const QKeyCombination keys(modifiers | (event->modifiers() & Qt::KeypadModifier), Qt::Key(event->key()));
    if (!HotKeys::isUsable(keys)) {
        // A modifier on its own: show it as held and wait for the key.
        m_held = modifiers;
        update();
        // A modifier alone is a normal step on the way. Another unusable key also brings up the
        // hint, and recording goes on in both cases.
        if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Shift && event->key() != Qt::Key_Alt
            && event->key() != Qt::Key_Meta && event->key() != Qt::Key_AltGr)
            setMessage(tr("Use Ctrl, Alt or Meta with the key."));
        return;
    }
    // Recording ends first, so record runs with the keyboard already released. Its empty result on
    // success also clears an earlier error.
    stopRecording();
    setMessage(record(keys));
}

void ShortcutRecorder::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_recording) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // Follows the releases, so letting go of Shift turns "Ctrl+Shift+" into "Ctrl+".
    m_held = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier);
    update();
}

// Without this the keyboard would stay grabbed after the focus had moved on.
void ShortcutRecorder::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    cancelRecording();
}

bool ShortcutRecorder::event(QEvent* event)
{
    // Tab and the app's own shortcuts are keys like any other while recording.
    if (m_recording && event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as an ordinary press instead of
        // triggering a shortcut.
        event->accept();
        return true;
    }
    if (m_recording && event->type() == QEvent::KeyPress) {
        // Called directly because QWidget::event would use Tab and Backtab to move the focus.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}
