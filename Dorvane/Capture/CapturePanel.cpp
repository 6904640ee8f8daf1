#include "CapturePanel.h"

#include "Capture/CaptureView.h"
#include "Compositing.h"
#include "DayPlan.h"
#include "Graphemes.h"
#include "HotKeys.h"
#include "Log.h"
#include "Model/AppModel.h"
#include "Model/CaptureOps.h"
#include "Model/OnboardingService.h"
#include "Store/Clock.h"
#include "Store/Pad.h"
#include "UI/AccessibilityOptions.h"
#include "UI/KeyPanel.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

// ---- State ----

void CapturePanelState::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
}

void CapturePanelState::setFocus(int focus)
{
    if (m_focus == focus)
        return;
    m_focus = focus;
    Q_EMIT focusChanged();
}

void CapturePanelState::setSelectAll(int selectAll)
{
    if (m_selectAll == selectAll)
        return;
    m_selectAll = selectAll;
    Q_EMIT selectAllChanged();
}

void CapturePanelState::setPasted(const std::optional<CaptureResult>& pasted)
{
    if (m_pasted == pasted)
        return;
    m_pasted = pasted;
    Q_EMIT pastedChanged();
}

std::optional<CaptureResult> CapturePanelState::currentPasted() const
{
    if (m_pasted && m_pasted->text == m_text)
        return m_pasted;
    return std::nullopt;
}

// ---- Panel ----

CapturePanel::CapturePanel(AppModel& model, QObject* parent) : QObject(parent), m_model(model) {}

CapturePanel::~CapturePanel()
{
    delete m_panel;
}

bool CapturePanel::isVisible() const
{
    return m_panel && m_panel->isVisible();
}

void CapturePanel::build()
{
    if (m_panel)
        return;
    auto* panel = new KeyPanel(QSize(width, initialHeight), KeyPanel::Level::modalPanel, false);
    panel->setWindowTitle(tr("Quick Capture"));
    panel->setAccessibleName(tr("Quick Capture"));
    QPointer<CapturePanel> self(this);
    panel->onResign = [self] {
        if (self)
            self->hide();
    };
    panel->onCancel = panel->onResign;
    m_panel = panel;
    m_view = new CaptureView(m_state, m_model, [self](QSizeF size) {
        if (self)
            self->fit(size);
    });
    connect(m_view, &CaptureView::commit, this, [this](CaptureField::Commit mode) {
        commit(mode == CaptureField::Commit::note     ? Mode::note
               : mode == CaptureField::Commit::drawer ? Mode::drawer
                                                      : Mode::desktop);
    });
    panel->setContent(m_view);
    m_view->setTranslucent(Compositing::active());
    m_view->refresh();
}

std::optional<CapturePanel::ScreenArea> CapturePanel::screenUnder(const QList<ScreenArea>& screens, int primary,
                                                                  const QPoint& pointer)
{
    for (const ScreenArea& screen : screens) {
        if (screen.frame.contains(pointer))
            return screen;
    }
    if (primary >= 0 && primary < screens.size())
        return screens.at(primary);
    if (!screens.isEmpty())
        return screens.first();
    return std::nullopt;
}

QRect CapturePanel::frameFor(const QRect& visibleFrame, int height)
{
    const int top = int(std::lround(visibleFrame.top() + 0.18 * visibleFrame.height() - 40));
    const int left = int(std::lround(visibleFrame.left() + visibleFrame.width() / 2.0 - width / 2.0));
    return QRect(left, top, width, height);
}

void CapturePanel::show(const std::optional<QString>& text)
{
    build();
    if (text)
        m_state.setText(*text);

    QList<ScreenArea> screens;
    int primary = -1;
    const QList<QScreen*> all = QGuiApplication::screens();
    for (QScreen* screen : all) {
        if (screen == QGuiApplication::primaryScreen())
            primary = int(screens.size());
        screens.append({screen->geometry(), screen->availableGeometry()});
    }
    if (const std::optional<ScreenArea> screen = screenUnder(screens, primary, QCursor::pos()))
        m_panel->setGeometry(frameFor(screen->visibleFrame, m_panel->height()));

    const bool reduceMotion = AccessibilityOptions::shared().reduceMotion();
    if (m_fade)
        m_fade->stop();
    m_panel->setWindowOpacity(reduceMotion ? 1.0 : 0.0);
    m_panel->makeKeyAndOrderFront();
    if (!reduceMotion) {
        if (!m_fade) {
            m_fade = new QVariantAnimation(this);
            m_fade->setDuration(fadeMilliseconds);
            m_fade->setStartValue(0.0);
            m_fade->setEndValue(1.0);
            connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
                if (m_panel)
                    m_panel->setWindowOpacity(value.toDouble());
            });
        }
        m_fade->start();
    }
    m_state.setFocus(m_state.focus() + 1);
    m_state.setSelectAll(m_state.selectAll() + 1);

    const std::optional<qint64> eventTime = m_eventTime ? m_eventTime() : std::nullopt;
    // Measured once the show has been handed back to the event loop.
    QTimer::singleShot(0, this, [this, eventTime] {
        if (eventTime) {
            const qint64 elapsed = HotKeys::monotonicNow() - *eventTime;
            qCInfo(logApp, "capture shown %lld ms after its event", static_cast<long long>(elapsed));
        }
        Q_EMIT shown();
    });
}

void CapturePanel::hide()
{
    if (m_panel && m_panel->isVisible())
        m_panel->orderOut();
}

void CapturePanel::toggle()
{
    if (!m_panel || !m_panel->isVisible())
        show(std::nullopt);
    else
        hide();
}

void CapturePanel::fit(const QSizeF& size)
{
    if (!m_panel)
        return;
    const int height = int(std::ceil(size.height()));
    const QRect frame = m_panel->geometry();
    if (std::abs(height - frame.height()) <= 0.5)
        return;
    // The top edge stays; the panel grows or shrinks downward.
    m_panel->setGeometry(frame.x(), frame.y(), frame.width(), height);
    // A hidden panel hands its size to the content only when shown; the content needs it now.
    if (m_view)
        m_view->resize(frame.width(), height);
}

void CapturePanel::commit(Mode mode)
{
    const QString line = m_state.text().trimmed();
    if (line.isEmpty() || line == QLatin1String("?"))
        return;
    if (OnboardingService* onboarding = m_model.onboarding())
        onboarding->tick(0);

    const std::optional<CaptureResult> pasted = m_state.currentPasted();
    m_state.setPasted(std::nullopt);

    // The panel is gone and the line cleared before the model shows anything of its own.
    const auto deliver = [this, mode](const CaptureResult& result) {
        hide();
        m_state.setText(QString());
        switch (mode) {
        case Mode::desktop: m_model.captureOps().addCapturedSticky(result); break;
        case Mode::drawer: m_model.captureOps().saveCaptureToDrawer(result); break;
        case Mode::note: m_model.captureOps().openCaptureAsNote(result); break;
        }
    };
    if (pasted) {
        deliver(*pasted);
        return;
    }
    const QDateTime now = Clock::now();
    if (mode == Mode::desktop && m_plans) {
        if (const std::optional<DayPlan::Captured> plan = DayPlan::capture(line, now, m_model.calendar())) {
            hide();
            m_state.setText(QString());
            m_plans->addPlanItems(plan->day, plan->items);
            return;
        }
    }
    QStringList padNames;
    for (const Pad* pad : m_model.pads())
        padNames << pad->name();
    deliver(Capture::parse(line, padNames, now, m_model.calendar()));
}

// ---- Clipboard to sticky ----

std::optional<QString> CapturePanel::readClipboard(const QMimeData* data, QString* text)
{
    static const QString nothing = QStringLiteral("Nothing to paste — copy some text first");
    if (!data)
        return nothing;
    // Password managers mark what they copy; such content is never read.
    const QStringList formats = data->formats();
    const bool concealed = formats.contains(QStringLiteral("org.nspasteboard.ConcealedType"))
                           || formats.contains(QStringLiteral("org.nspasteboard.TransientType"))
                           || (formats.contains(QStringLiteral("x-kde-passwordManagerHint"))
                               && data->data(QStringLiteral("x-kde-passwordManagerHint")).trimmed() == "secret");
    if (concealed)
        return QStringLiteral("That looks like a password — not pasted");
    const QString whole = data->hasText() ? data->text() : QString();
    if (whole.trimmed().isEmpty())
        return nothing;
    // The first characters as the user sees them, blanks at the start included.
    if (text)
        *text = firstGraphemes(whole, pasteLimit, pasteUnitLimit);
    return std::nullopt;
}

void CapturePanel::pasteSticky(AppModel& model, const QMimeData* data)
{
    QString text;
    if (const std::optional<QString> refusal = readClipboard(data, &text)) {
        model.showToast(*refusal);
        return;
    }
    model.captureOps().addPastedSticky(text);
}

void CapturePanel::pasteStickyFromClipboard()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    pasteSticky(m_model, clipboard ? clipboard->mimeData() : nullptr);
}
