/*
 * Supplies the drawing, measuring and wording for the values in a row's cells: status pill,
 * owner's avatar, sub-item bar, due date and plain text. The functions keep no state beyond fonts
 * created on first use; the caller passes in the painter, the place and, where theme colours are
 * resolved, the appearance. Each size function shares its font, spacing and text with the matching
 * paint function, so the two must change together.
 */
#include "Databases/RowCells.h"

#include "Calendar.h"
#include "DateText.h"
#include "Graphemes.h"
#include "UI/Icons.h"
#include "UI/Indicators.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace RowCells {

namespace {

constexpr qreal pillPaddingX = 8;
constexpr qreal pillPaddingY = 1;
constexpr qreal pillDot = 6;
constexpr qreal pillGap = 5;
constexpr qreal subBarGap = 6;
constexpr qreal subBarIconSize = 10;

} // namespace

// Clamps first, so every number has a name: -1 reads "Not started" and 7 reads "Done".
QString statusName(int status)
{
    switch (std::clamp(status, 0, 2)) {
    case 0:
        return QStringLiteral("Not started");
    case 1:
        return QStringLiteral("In progress");
    default:
        return QStringLiteral("Done");
    }
}

// Among the three named statuses only 0 pairs two different colours; the others use one colour for
// the tint, the dot and the label.
StatusLook statusLook(int status)
{
    switch (status) {
    case 0:
        return {Theme::textTertiary(), Theme::textSecondary(), 0.22};
    case 1:
        return {Theme::orange(), Theme::orange(), 0.18};
    case 2:
        return {Theme::green(), Theme::green(), 0.18};
    default:
        return {Theme::textTertiary(), Theme::textTertiary(), 0.18};
    }
}

// Created on the first call and reused, so measuring and painting work with the same font.
QFont statusFont()
{
    static const QFont font = Theme::systemFont(11.5, QFont::Medium);
    return font;
}

QSizeF statusPillSize(int status)
{
    const QFontMetricsF metrics(statusFont());
    // A label 50.3 wide gives 8 + 6 + 5 + 50.3 + 8 = 77.3, rounded up to 78. The height is that of
    // the text or the dot, whichever is larger, plus 1 above and below.
    const qreal width = pillPaddingX + pillDot + pillGap + metrics.horizontalAdvance(statusName(status)) + pillPaddingX;
    return QSizeF(std::ceil(width), std::ceil(std::max(metrics.height(), pillDot) + 2 * pillPaddingY));
}

void paintStatusPill(QPainter& painter, const QPointF& topLeft, int status, Theme::Appearance appearance)
{
    const StatusLook look = statusLook(status);
    const QRectF box(topLeft, statusPillSize(status));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A radius of half the height makes the ends fully round.
    painter.fillPath(Theme::continuousRoundedRect(box, box.height() / 2),
        Theme::withAlpha(look.fill.resolve(appearance), look.fillOpacity));
    const QColor ink = look.ink.resolve(appearance);
    const QRectF dot(box.left() + pillPaddingX, box.center().y() - pillDot / 2, pillDot, pillDot);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(dot);
    // The label may run through the right padding to the edge of the pill, which keeps rounding
    // differences from clipping its last letter.
    const QRectF label(dot.right() + pillGap, box.top(), box.right() - dot.right() - pillGap, box.height());
    painter.setFont(statusFont());
    painter.setPen(ink);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, statusName(status));
    painter.restore();
}

// Multiplies by 31 and adds each code point in turn: "AB" gives 65 * 31 + 66 = 2081. Whole code
// points are used, so a character outside the basic plane counts once, not as two surrogates.
qint64 avatarHash(const QString& initials)
{
    // Unsigned arithmetic wraps by definition; the bits are those of the signed product.
    quint64 h = 0;
    for (const char32_t scalar : initials.toUcs4())
        h = h * 31u + quint64(scalar);
    return qint64(h);
}

int avatarIndexOfHash(qint64 hash)
{
    // Negating in unsigned arithmetic gives 2^63 for the most negative value.
    const quint64 magnitude = hash < 0 ? quint64(0) - quint64(hash) : quint64(hash);
    // Keeps the index within 0 to 4: 2081 gives 1, and -7 becomes 7 and gives 2. paintAvatar looks
    // the result up in the theme's avatar colours, so there must be at least five of them.
    return int(magnitude % 5u);
}

std::optional<int> avatarIndex(const QString& initials)
{
    if (initials.isEmpty())
        return std::nullopt;
    return avatarIndexOfHash(avatarHash(initials));
}

// Cuts before changing case, and counts graphemes so that an accented letter or an emoji is not
// split. The colour comes from the initials as stored: "ab" and "AB" show the same text, but their
// hashes 3105 and 2081 give colours 0 and 1.
QString avatarText(const QString& initials)
{
    return firstGraphemes(initials, 2, 2 * maxGraphemeUnits).toUpper();
}

void paintAvatar(QPainter& painter, const QRectF& box, const QString& initials, Theme::Appearance appearance)
{
    const std::optional<int> index = avatarIndex(initials);
    // Without initials there is no index; the disc is then plain grey-toned theme colour and
    // carries no letters.
    const QColor circle = index ? Theme::avatarColors().at(size_t(*index)) : Theme::textTertiary().resolve(appearance);
    // Centred in the box at a fixed size, so a larger or smaller box moves the disc but does not
    // scale it.
    const QRectF disc(box.center() - QPointF(avatarSize / 2, avatarSize / 2), QSizeF(avatarSize, avatarSize));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(circle);
    painter.drawEllipse(disc);
    if (index) {
        static const QFont font = Theme::systemFont(10, QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(disc, Qt::AlignCenter | Qt::TextSingleLine, avatarText(initials));
    }
    painter.restore();
}

QFont subBarFont()
{
    static const QFont font = Theme::systemFont(11);
    return font;
}

QString subBarCount(int done, int total)
{
    return QStringLiteral("%1/%2").arg(done).arg(total);
}

QSizeF subBarSize(int done, int total, bool wide)
{
    const QFontMetricsF metrics(subBarFont());
    const qreal bar = wide ? 90 : 48;
    // A count 18.5 wide gives 10 + 6 + 90 + 6 + 18.5 = 130.5, rounded up to 131, for the wide bar;
    // the narrow one gives 88.5, rounded up to 89.
    const qreal width = subBarIconSize + subBarGap + bar + subBarGap + metrics.horizontalAdvance(subBarCount(done, total));
    return QSizeF(std::ceil(width), std::ceil(metrics.height()));
}

void paintSubBar(QPainter& painter, const QRectF& box, int done, int total, bool wide, Theme::Appearance appearance)
{
    // Must match the bar widths in subBarSize, or the count would not land in the space measured
    // for it.
    const qreal bar = wide ? 90 : 48;
    const QColor ink = Theme::textSecondary().resolve(appearance);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal midY = box.center().y();
    Icons::paint(painter, QRectF(box.left(), midY - subBarIconSize / 2 - 1, subBarIconSize + 2, subBarIconSize + 2),
        u"list.bullet.indent", subBarIconSize, ink);
    const qreal barLeft = box.left() + subBarIconSize + subBarGap;
    const QRectF track(barLeft, midY - 2, bar, 4);
    painter.fillPath(Theme::continuousRoundedRect(track, 2), Theme::controlFill().resolve(appearance));
    // The filled part is drawn over the track from the same left edge, and left out altogether
    // when its width is zero.
    const qreal fill = ProgressBar::fillWidth(done, total, bar);
    if (fill > 0)
        painter.fillPath(Theme::continuousRoundedRect(QRectF(barLeft, midY - 2, fill, 4), 2),
            Theme::green().resolve(appearance));
    painter.setFont(subBarFont());
    painter.setPen(ink);
    painter.drawText(QRectF(track.right() + subBarGap, box.top(), box.right() - track.right(), box.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, subBarCount(done, total));
    painter.restore();
}

QString dueText(const QDateTime& due, const Calendar& calendar)
{
    return DateText::format(due, QStringLiteral("MMMd"), calendar);
}

QString noValue()
{
    return QStringLiteral("\u2014");
}

QString statusAccessibleLabel(int status)
{
    return QStringLiteral("Status, %1").arg(statusName(status));
}

QString ownerAccessibleLabel(const QString& owner)
{
    return owner.isEmpty() ? QStringLiteral("Owner, none") : QStringLiteral("Owner, %1").arg(owner);
}

QString dueAccessibleLabel(const std::optional<QDateTime>& due, const Calendar& calendar)
{
    return due ? QStringLiteral("Due, %1").arg(dueText(*due, calendar)) : QStringLiteral("Due, none");
}

QString avatarAccessibleLabel(const QString& initials)
{
    return QStringLiteral("Owner %1").arg(initials);
}

// Shortens text that is too wide with an ellipsis at its end. Unlike the other paint functions
// here it does not save the painter's state, so the font and pen it sets stay in force for the
// caller.
void paintText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
    Qt::Alignment alignment)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, int(alignment) | Qt::TextSingleLine, metrics.elidedText(text, Qt::ElideRight, box.width()));
}

} // namespace RowCells
