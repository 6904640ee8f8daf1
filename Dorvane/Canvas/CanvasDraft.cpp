/*
 * Shows a title field on the canvas and makes a note from its text on Return or when the focus
 * leaves. Every ending passes through `end()`, which clears the open flag first, so whichever of
 * commit and cancel comes first wins and the other finds nothing open. A focus loss only queues a
 * commit, tagged with the generation counter; one caused by the mouse first waits for the button's
 * release through an application-wide event filter. `place()` sets the geometry and zoom that
 * painting and hit testing then work from.
 */
#include "Canvas/CanvasDraft.h"

#include "Model/AppModel.h"
#include "Model/CanvasOps.h"
#include "Store/Note.h"
#include "UI/StickyShadow.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

// Room around the field for its shadow (blur 9, 6 down), in canvas points.
constexpr qreal draftShadowMargin = 22;

} // namespace

CanvasDraft::CanvasDraft(AppModel& model, QWidget* canvas)
    : QWidget(canvas)
    , m_model(model)
    , m_field(new QLineEdit(this))
{
    setFocusPolicy(Qt::NoFocus);
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("Note title"));
    m_field->setAccessibleName(QStringLiteral("New note title"));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setTextMargins(0, 0, 0, 0);
    applyColors();
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::returnPressed, this, &CanvasDraft::commit);
    hide();
}

CanvasDraft::~CanvasDraft()
{
    if (m_awaitingRelease)
        qApp->removeEventFilter(this);
}

void CanvasDraft::open(QPointF at, const CanvasCamera& camera)
{
    // The old draft's `closed()` is emitted here, before any state of the new one is set.
    if (m_open)
        close();
    ++m_generation;
    m_open = true;
    m_at = at;
    m_field->clear();
    place(camera);
    show();
    raise();
    // Queued, so the event that opened the draft has finished its own focus changes by then; with
    // the field as context, the call is dropped if the field is destroyed.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::OtherFocusReason); });
}

void CanvasDraft::close()
{
    if (m_open)
        end();
}

QString CanvasDraft::title() const
{
    return m_open ? m_field->text() : QString();
}

void CanvasDraft::place(const CanvasCamera& camera)
{
    m_zoom = camera.zoom;
    const qreal z = m_zoom;
    QFont font = Theme::systemFont(12.5 * z, QFont::DemiBold);
    m_field->setFont(font);
    const qreal fieldHeight = QFontMetricsF(font).height() + 2;
    const qreal margin = draftShadowMargin * z;
    const QPointF topLeft = camera.toScreen(m_at);
    // The widget covers the card plus the shadow's margin on each side: at zoom 2 the margin is
    // 44, so the width is 380 + 88 = 468.
    const QRectF outer(topLeft.x() - margin, topLeft.y() - margin, fieldWidth * z + 2 * margin,
        fieldHeight + 2 * inset * z + 2 * margin);
    setGeometry(outer.toAlignedRect());
    // Where the card's corner falls inside this widget after rounding to whole pixels.
    const QPointF corner = topLeft - QPointF(geometry().topLeft());
    // At zoom 1 with the card's left edge at 100.4, the widget starts at 78 (78.4 rounded down),
    // the corner is at 22.4 inside it, and the field goes from 34.4 out to 34.
    m_field->setGeometry(QRectF(corner.x() + inset * z, corner.y() + inset * z, (fieldWidth - 2 * inset) * z, fieldHeight)
                             .toAlignedRect());
    update();
}

void CanvasDraft::commit()
{
    if (!m_open)
        return;
    // Place and title are taken before `end()`, which empties the field. Ending first also means
    // `closed()` comes before `noteMade`, and a blank title still closes the draft.
    const QPointF at = m_at;
    const QString title = m_field->text().trimmed();
    end();
    if (title.isEmpty())
        return;
    if (Note* note = m_model.canvasOps().newCanvasNote(title, at))
        Q_EMIT noteMade(note->uuid());
}

void CanvasDraft::cancel()
{
    close();
}

void CanvasDraft::end()
{
    // Cleared before the focus moves below, so the field's focus loss is not taken for another
    // request to commit.
    m_open = false;
    ++m_generation;
    if (m_awaitingRelease) {
        m_awaitingRelease = false;
        qApp->removeEventFilter(this);
    }
    // The canvas keeps the keyboard rather than whatever follows the field in the focus chain.
    if (m_field->hasFocus() && parentWidget())
        parentWidget()->setFocus(Qt::OtherFocusReason);
    hide();
    m_field->clear();
    Q_EMIT closed();
}

void CanvasDraft::commitLater()
{
    // A first draft has generation 1. If it ends (2) and another opens (3) before this runs, the
    // queued 1 no longer matches and the new draft is left alone.
    QTimer::singleShot(0, this, [this, generation = m_generation] {
        if (generation == m_generation)
            commit();
    });
}

bool CanvasDraft::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                // Handled here, so neither a shortcut nor the canvas's own Escape sees it.
                event->accept();
                // Escape comes first as a ShortcutOverride; accepting that makes Qt deliver it as
                // a key press instead of running a shortcut, and only the key press closes the
                // draft.
                if (event->type() == QEvent::KeyPress)
                    cancel();
                return true;
            }
            break;
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Another window or a popup taking the keyboard is no focus loss within the window.
            if (!m_open || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                break;
            if (reason == Qt::MouseFocusReason) {
                // The flag tells whether the application filter is installed; the release, `end()`
                // and the destructor check it before removing the filter.
                if (!m_awaitingRelease) {
                    m_awaitingRelease = true;
                    qApp->installEventFilter(this);
                }
            } else {
                commitLater();
            }
            break;
        }
        default:
            break;
        }
        return false;
    }
    // The release is only observed: returning false lets it travel on to its receiver.
    if (m_awaitingRelease && event->type() == QEvent::MouseButtonRelease) {
        m_awaitingRelease = false;
        qApp->removeEventFilter(this);
        // After the release has reached the canvas, which may have closed the draft.
        commitLater();
    }
    return false;
}

void CanvasDraft::paintEvent(QPaintEvent*)
{
    if (!m_open)
        return;
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    const qreal z = m_zoom;
    const QRectF card = cardRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = 12 * z;
    paintShadow(painter, card, radius, Shadow{QColor(0, 0, 0, 31), 9 * z, QPointF(0, 6 * z)});
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::surface().resolve(appearance));
    painter.drawPath(Theme::continuousRoundedRect(card, radius));
    // The pen is 2 × zoom wide and centred on its path, so moving the path in by half of that
    // keeps the ring inside the card: at zoom 1.5, a pen of 3, an inset of 1.5 and a radius of
    // 16.5.
    const qreal half = z;
    painter.setPen(QPen(Theme::accent().resolve(appearance), 2 * z));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Theme::continuousRoundedRect(card.adjusted(half, half, -half, -half), radius - half));
}

QRectF CanvasDraft::cardRect() const
{
    const qreal z = m_zoom;
    // Worked back from the field's whole-pixel geometry, so the card stays aligned with the text;
    // the width comes from the constant, as the field's own may have been rounded up.
    const QRect field = m_field->geometry();
    return QRectF(field.left() - inset * z, field.top() - inset * z, fieldWidth * z, field.height() + 2 * inset * z);
}

void CanvasDraft::applyColors()
{
    // The field has no fill of its own; the card drawn behind it is its background.
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::text().resolve(appearance));
    palette.setColor(QPalette::PlaceholderText, Theme::placeholderText().resolve(appearance));
    // This sends the palette change to the field, not to this widget, so `changeEvent` does not
    // call back here in a loop.
    m_field->setPalette(palette);
}

void CanvasDraft::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColors();
}

void CanvasDraft::mousePressEvent(QMouseEvent* event)
{
    // The field's padding belongs to the field; the shadow's margin is canvas, so the press goes
    // on to the canvas beneath.
    if (cardRect().contains(event->position())) {
        m_field->setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    event->ignore();
}
