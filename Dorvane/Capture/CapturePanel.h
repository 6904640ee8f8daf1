#pragma once

#include "Capture.h"
#include "Model/CapturePanelService.h"
#include "UI/KeyPanel.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class AppModel;
class CaptureView;
class QMimeData;

// The capture line and the requests the panel makes of its field, shared by the panel, the field
// and the view. Each setter announces a change only when the value differs.
class CapturePanelState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QString& text() const { return m_text; }
    int focus() const { return m_focus; }
    int selectAll() const { return m_selectAll; }
    const std::optional<CaptureResult>& pasted() const { return m_pasted; }

    void setText(const QString& text);
    void setFocus(int focus);
    void setSelectAll(int selectAll);
    void setPasted(const std::optional<CaptureResult>& pasted);

    // The last multi-line paste, only while the line is still exactly its joined text.
    std::optional<CaptureResult> currentPasted() const;

Q_SIGNALS:
    void textChanged();
    // A focus request; with a select-all request made just before it, the field selects its text.
    void focusChanged();
    void selectAllChanged();
    void pastedChanged();

private:
    QString m_text;
    int m_focus = 0;
    int m_selectAll = 0;
    std::optional<CaptureResult> m_pasted;
};

// The quick-capture panel: a wide key panel on the screen under the pointer where one line of
// shorthand is typed and previewed; Return sticks it to the desktop, Shift+Return saves it to the
// Drawer and Ctrl+Return opens it as a note. It parses nothing itself and changes nothing but
// through the model. Built once at launch and kept; showing only places and maps it.
class CapturePanel : public QObject, public CapturePanelService {
    Q_OBJECT
public:
    using State = CapturePanelState;
    enum class Mode { desktop, drawer, note };

    static constexpr int width = 712;
    static constexpr int initialHeight = 200;
    // The fade-in; skipped under Reduce Motion.
    static constexpr int fadeMilliseconds = 180;

    explicit CapturePanel(AppModel& model, QObject* parent = nullptr);
    ~CapturePanel() override;

    State& state() { return m_state; }
    KeyPanel* panel() const { return m_panel; }
    CaptureView* view() const { return m_view; }
    bool isVisible() const;

    // CapturePanelService
    void install() override { build(); }
    void show(const std::optional<QString>& text) override;
    void toggle() override;
    void pasteStickyFromClipboard() override;

    void build();
    void hide();
    void commit(Mode mode);
    // The view's size: the panel follows its height, keeping its top edge.
    void fit(const QSizeF& size);

    // Where plan lines go; without it a plan line is captured like any other.
    void setPlanCapture(PlanCaptureService* plans) { m_plans = plans; }
    // The monotonic time (ms) of the event that is being handled, when there is one: a show
    // logs how long after it the panel came up.
    void setEventTime(std::function<std::optional<qint64>()> source) { m_eventTime = std::move(source); }

    // A screen as the panel places itself on it, in Qt's global coordinates.
    struct ScreenArea {
        QRect frame;
        QRect visibleFrame;
        bool operator==(const ScreenArea&) const = default;
    };
    // The first screen whose frame holds the pointer, else the primary one, else the first.
    static std::optional<ScreenArea> screenUnder(const QList<ScreenArea>& screens, int primary, const QPoint& pointer);
    // Centred across the visible frame, its top 18 % of the frame's height down, less 40 for the
    // view's transparent margin.
    static QRect frameFor(const QRect& visibleFrame, int height);

    // The clipboard command's reading: a toast text when the content is refused or empty,
    // otherwise none and the text to paste in `text` (at most `pasteLimit` characters, and at
    // most `pasteUnitLimit` UTF-16 units: four a character, as a flag takes).
    static constexpr qsizetype pasteLimit = 20000;
    static constexpr qsizetype pasteUnitLimit = 4 * pasteLimit;
    static std::optional<QString> readClipboard(const QMimeData* data, QString* text);
    static void pasteSticky(AppModel& model, const QMimeData* data);

Q_SIGNALS:
    // Each show, after it was handed back to the event loop.
    void shown();

private:
    AppModel& m_model;
    State m_state;
    QPointer<KeyPanel> m_panel;
    CaptureView* m_view = nullptr;
    PlanCaptureService* m_plans = nullptr;
    std::function<std::optional<qint64>()> m_eventTime;
    class QVariantAnimation* m_fade = nullptr;
};
