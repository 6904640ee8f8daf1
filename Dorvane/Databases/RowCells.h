#pragma once

#include "UI/Theme.h"

#include <QDateTime>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>

class Calendar;
class QPainter;

// The small pieces a database row is drawn with in the table and on board cards: the status badge,
// the owner's avatar, the subtask bar and the short due date. They only draw; the table and the
// board place them and take their clicks.
namespace RowCells {

// The name of a stored status; a value outside 0...2 takes the name of the nearest one.
QString statusName(int status);

// How a status badge is coloured: its capsule at an opacity, and the dot and the text.
struct StatusLook {
    Theme::DynamicColor fill;
    Theme::DynamicColor ink;
    qreal fillOpacity = 0.18;
};
// A value outside 0...2 is drawn in the grey of no known status, whatever name it shows.
StatusLook statusLook(int status);

// The badge: a dot and the status name on a tinted capsule, at its natural size.
QFont statusFont();
QSizeF statusPillSize(int status);
void paintStatusPill(QPainter& painter, const QPointF& topLeft, int status, Theme::Appearance appearance);

// The avatar's colour: h = h × 31 + each Unicode scalar, wrapping in 64 bits; the entry of
// |h| mod 5 (|INT64_MIN| is 2^63). None for empty initials, which draw an empty grey circle.
qint64 avatarHash(const QString& initials);
int avatarIndexOfHash(qint64 hash);
std::optional<int> avatarIndex(const QString& initials);
// The first two user-perceived characters, upper-cased.
QString avatarText(const QString& initials);
constexpr qreal avatarSize = 20;
void paintAvatar(QPainter& painter, const QRectF& box, const QString& initials, Theme::Appearance appearance);

// The subtask line: an icon, a bar 90 (wide) or 48 points long and "done/total".
QFont subBarFont();
QString subBarCount(int done, int total);
QSizeF subBarSize(int done, int total, bool wide);
void paintSubBar(QPainter& painter, const QRectF& box, int done, int total, bool wide, Theme::Appearance appearance);

// Abbreviated month and day of the month, in the calendar's locale and zone ("Mar 11").
QString dueText(const QDateTime& due, const Calendar& calendar);
// "—" (an em dash): no due date, no subtasks.
QString noValue();

// Label texts for assistive technology and help tags.
QString statusAccessibleLabel(int status);
QString ownerAccessibleLabel(const QString& owner);
QString dueAccessibleLabel(const std::optional<QDateTime>& due, const Calendar& calendar);
QString avatarAccessibleLabel(const QString& initials);

// Draws one line of text at a font and colour, cut with an ellipsis to the box.
void paintText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

} // namespace RowCells
