#pragma once

#include "PaperColor.h"
#include "UI/Theme.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;
class Sticky;

// The drawn layers of a sticky's paper: fill, edges, the contrast border, the ringing edge and its
// ripple, and the hints around the paper (drop ring, drop label, shorthand pill). Rectangles are the
// paper's, in the painter's coordinates (y downward).
namespace StickyDecor {

inline constexpr double paperRadius = 13;

// A fired reminder that stays or rings as an alarm, or a timer that rang.
bool isRinging(const Sticky& sticky);
// Red for an alarm whose timer has not rung, orange otherwise.
const Theme::DynamicColor& ringColor(const Sticky& sticky);

void paintPaper(QPainter& painter, const QRectF& paper, PaperColor color, Theme::Appearance look);
// The edge stroked once per paper size, scale and appearance, kept as pieces along the paper's rim
// (four corners, the sides as one repeated line but where the top highlight fades): a tall or
// resizing paper costs its rim, never its area. The least recently drawn papers go once the pieces
// held pass `budget` bytes.
class EdgeCache {
public:
    struct Piece {
        QRect at; // device pixels from the paper's top left; a smaller image is stretched over it
        QImage image;
    };

    explicit EdgeCache(qsizetype budget = 2 << 20);
    static EdgeCache& shared();

    // A paper of `pixels` device pixels at `ratio`.
    const QList<Piece>& pieces(QSize pixels, qreal ratio, bool dark);

    qsizetype bytes() const { return m_bytes; }
    // The largest image ever stroked, in bytes, and how many papers were stroked.
    qsizetype largestImage() const { return m_largestImage; }
    int stroked() const { return m_stroked; }

private:
    struct Entry {
        QSize pixels;
        qreal ratio = 1;
        bool dark = false;
        QList<Piece> pieces;
        qsizetype bytes = 0;
    };
    qsizetype m_budget;
    std::vector<Entry> m_recent; // the most recently drawn first
    qsizetype m_bytes = 0;
    qsizetype m_largestImage = 0;
    int m_stroked = 0;
};

// The outer hairline and the top highlight.
void paintEdge(QPainter& painter, const QRectF& paper, Theme::Appearance look, EdgeCache& cache = EdgeCache::shared());
// Only in a high-contrast appearance.
void paintContrastBorder(QPainter& painter, const QRectF& paper, PaperColor color, Theme::Appearance look);
void paintRing(QPainter& painter, const QRectF& paper, const QColor& color);
// `progress` 0 at the paper's edge, 1 grown 12 points out and faded.
void paintRipple(QPainter& painter, const QRectF& paper, const QColor& color, double progress);

void paintDropRing(QPainter& painter, const QRectF& paper, Theme::Appearance look);
// Centred above the paper's top edge.
QRectF dropLabelRect(const QRectF& paper, const QString& text);
void paintDropLabel(QPainter& painter, const QRectF& paper, const QString& text, Theme::Appearance look);
// Its top 6 below the paper's bottom edge, 6 in from its left; its natural width, however wide.
QRectF hintPillRect(const QRectF& paper, const QString& text, bool list);
void paintHintPill(QPainter& painter, const QRectF& paper, const QString& text, bool list, Theme::Appearance look);
// The key hint of the pill.
QString hintKey(bool list);

} // namespace StickyDecor
