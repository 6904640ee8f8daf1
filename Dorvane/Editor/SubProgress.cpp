/*
 * Draws the subtask pill and turns its chevron when the fold state changes. set() brings in new
 * state: it stores the counts and the fold, renews the tooltip and accessible name, then either
 * starts the turn or jumps to its end. The animation writes the angle back and asks for a repaint.
 * sizeHint() and paintEvent() rely on the same fixed widths, so a change to one must be made in
 * both.
 */
#include "SubProgress.h"

#include "UI/AccessibilityOptions.h"
#include "UI/Components.h"
#include "UI/Icons.h"
#include "UI/Indicators.h"
#include "UI/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVariantAnimation>

SubProgress::SubProgress(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab, never taken by a click.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_turning = new QVariantAnimation(this);
    m_turning->setDuration(200);
    m_turning->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_turning, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_turn = value.toReal();
        update();
    });
}

void SubProgress::set(Checklist::Progress progress, bool folded)
{
    // Both comparisons need the old values, so they come before the fields are overwritten.
    const bool turned = folded != m_folded;
    const bool resized = progress.total != m_progress.total || progress.done != m_progress.done;
    m_progress = progress;
    m_folded = folded;
    setToolTip(folded ? QStringLiteral("Show subtasks") : QStringLiteral("Hide subtasks"));
    setAccessibleName(accessibleLabel());
    if (turned) {
        const qreal target = folded ? -90 : 0;
        // A turn still running would go on overwriting m_turn after the jump below.
        m_turning->stop();
        if (AccessibilityOptions::shared().reduceMotion() || !isVisible()) {
            m_turn = target;
        } else {
            // Starts from the angle shown now, so folding back in mid-turn, say at -40, goes on
            // from there without a jump.
            m_turning->setStartValue(m_turn);
            m_turning->setEndValue(target);
            m_turning->start();
        }
    }
    // The width depends on the digits: going from 9/9 to 9/10 needs a wider pill from the layout.
    if (resized)
        updateGeometry();
    update();
}

QString SubProgress::accessibleLabel() const
{
    return QStringLiteral("%1 of %2 subtasks done, %3")
        .arg(m_progress.done)
        .arg(m_progress.total)
        .arg(m_folded ? QStringLiteral("collapsed") : QStringLiteral("expanded"));
}

QSize SubProgress::sizeHint() const
{
    const QFontMetrics metrics(Theme::systemFont(11, QFont::Medium));
    const QString count = QStringLiteral("%1/%2").arg(m_progress.done).arg(m_progress.total);
    // Left to right: padding 5, chevron 10, gap 6, bar 34, gap 6, the count, padding 8. That is 69
    // plus the text.
    const int width = 5 + 10 + 6 + 34 + 6 + metrics.horizontalAdvance(count) + 8;
    return QSize(width, metrics.height() + 2);
}

void SubProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme::Appearance appearance = Theme::appearanceOf(this);
    const QRectF box = rect();
    painter.fillPath(Theme::continuousRoundedRect(box, box.height() / 2), Theme::controlFill().resolve(appearance));
    // Without the check on total, 0 of 0 would be drawn in green as finished.
    const bool complete = m_progress.total > 0 && m_progress.done == m_progress.total;
    const QColor ink = (complete ? Theme::green() : Theme::textSecondary()).resolve(appearance);
    qreal x = 5;
    const qreal mid = box.height() / 2;
    painter.save();
    // Puts the origin at the chevron's centre, so that it turns in place and not around the pill's
    // corner.
    painter.translate(x + 5, mid);
    painter.rotate(m_turn);
    Icons::paint(painter, QRectF(-5, -5, 10, 10), u"chevron.down", 9, ink);
    painter.restore();
    x += 10 + 6;
    const QRectF track(x, mid - 2, 34, 4);
    painter.fillPath(Theme::continuousRoundedRect(track, 2), Theme::withAlpha(ink, 0.25));
    const qreal fill = ProgressBar::fillWidth(m_progress.done, m_progress.total, 34);
    if (fill > 0)
        painter.fillPath(Theme::continuousRoundedRect(QRectF(x, mid - 2, fill, 4), 2), ink);
    x += 34 + 6;
    // Digits of equal width, so the count does not shift as it changes.
    QFont font = Theme::systemFont(11, QFont::Medium);
    font.setStyleHint(QFont::SansSerif);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, box.width() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("%1/%2").arg(m_progress.done).arg(m_progress.total));
    if (hasFocus())
        paintFocusMark(painter, box, box.height() / 2, appearance);
}
