#include "Canvas/CanvasCardFace.h"

#include "UI/Icons.h"
#include "UI/StickyShadow.h"

#include <QCache>
#include <QFontMetricsF>
#include <QHashFunctions>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace CanvasCardFace {

namespace {

constexpr qreal padX = 12;
constexpr qreal padY = 10;
constexpr qreal spacing = 2;
constexpr qreal captionGap = 2;
constexpr qreal cornerRadius = 12;
constexpr qreal textWidth = width - 2 * padX;

const QFont& captionFont()
{
    static const QFont font = [] {
        QFont f = Theme::systemFont(10.5, QFont::DemiBold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        return f;
    }();
    return font;
}

// The desktop has no rounded face, so stickies use the same one as notes.
const QFont& titleFont()
{
    static const QFont font = Theme::systemFont(12.5, QFont::DemiBold);
    return font;
}

const QFont& snippetFont()
{
    static const QFont font = Theme::systemFont(12.5);
    return font;
}

// The text wrapped at the card's width in at most `maxLines` lines; the last one is cut with an
// ellipsis when text is left over.
QStringList wrapped(QString text, const QFont& font, int maxLines)
{
    text.replace(u'\n', u' ');
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(textWidth);
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).trimmed();
            lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, textWidth));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

struct Layout {
    QStringList title;
    QStringList snippet;
    qreal height = 0;
};

qreal lineHeight(const QFont& font)
{
    return QFontMetricsF(font).lineSpacing();
}

Layout laidOut(const CardFace& face)
{
    Layout layout{wrapped(face.title, titleFont(), 2), wrapped(face.snippet, snippetFont(), 3), 0};
    QList<qreal> rows;
    if (face.isNote)
        rows.append(lineHeight(captionFont()) + captionGap);
    if (!layout.title.isEmpty())
        rows.append(layout.title.size() * lineHeight(titleFont()));
    if (!layout.snippet.isEmpty())
        rows.append(layout.snippet.size() * lineHeight(snippetFont()));
    qreal height = 2 * padY + spacing * std::max<qsizetype>(0, rows.size() - 1);
    for (qreal row : rows)
        height += row;
    layout.height = height;
    return layout;
}

// What a face's lines depend on.
struct LayoutKey {
    bool isNote = true;
    QString title;
    QString snippet;
    bool operator==(const LayoutKey&) const = default;
};

size_t qHash(const LayoutKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.isNote, key.title, key.snippet);
}

// The lines of a face, kept per text: wrapping the texts costs more than drawing them, and each
// zoom draws every face again from the same lines. Faces are laid out on the main thread only.
Layout layOut(const CardFace& face)
{
    static QCache<LayoutKey, Layout> kept(8192);
    const LayoutKey key{face.isNote, face.title, face.snippet};
    if (const Layout* layout = kept.object(key))
        return *layout;
    Layout layout = laidOut(face);
    kept.insert(key, new Layout(layout));
    return layout;
}

// One line of a face in one of its fonts.
struct LineKey {
    QString text;
    QFont font;
    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
    bool operator==(const LineKey&) const = default;
};

size_t qHash(const LineKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, int(key.direction));
}

// A line shaped once: shaping took more than half of drawing a face, and each zoom draws every
// face again. Laid out as QPainter::drawText lays out one line, for the faces' pictures.
const QTextLayout& shaped(const QString& text, const QFont& font, Qt::LayoutDirection direction)
{
    static QCache<LineKey, QTextLayout> kept(16384);
    const LineKey key{text, font, direction};
    if (const QTextLayout* layout = kept.object(key))
        return *layout;
    // The faces' pictures are images; their resolution sets the fonts' pixel sizes.
    static QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    auto* layout = new QTextLayout(text, font, &device);
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    kept.insert(key, layout);
    return *kept.object(key);
}

// Draws lines from `top` down and answers where the next row starts.
qreal drawLines(QPainter& painter, const QStringList& lines, const QFont& font, qreal top)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    for (const QString& line : lines) {
        shaped(line, font, painter.layoutDirection()).draw(&painter, QPointF(padX, top));
        top += metrics.lineSpacing();
    }
    return top;
}

// A rounded rectangle stroked on the inside of its edge.
void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal lineWidth)
{
    const qreal half = lineWidth / 2;
    painter.setPen(QPen(color, lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Theme::continuousRoundedRect(rect.adjusted(half, half, -half, -half), radius - half));
}

constexpr qreal captionIconWidth = 13;

// Antialiased, with the face's top left corner at `topLeft` and its points scaled by `zoom`.
void placeFace(QPainter& painter, QPointF topLeft, qreal zoom)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(topLeft);
    painter.scale(zoom, zoom);
}

void paintHandle(QPainter& painter, const QRectF& frame, Theme::Appearance appearance)
{
    const QRectF dot(frame.center() - QPointF(handleDot / 2, handleDot / 2), QSizeF(handleDot, handleDot));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::accent().resolve(appearance));
    painter.drawEllipse(dot);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(dot.adjusted(1, 1, -1, -1));
}

} // namespace

qreal height(const CardFace& face)
{
    return layOut(face).height;
}

bool isNewHeight(std::optional<qreal> stored, qreal measured)
{
    return std::abs(measured - stored.value_or(0)) > 0.5;
}

bool showsHandle(bool isNote, bool moving, bool hovered, bool linkSource)
{
    return isNote && !moving && (hovered || linkSource);
}

void paint(QPainter& painter, const CardFace& face, const CardMarks& marks, QPointF topLeft, qreal zoom,
    Theme::Appearance appearance)
{
    paintBackdrop(painter, backdropOf(face), topLeft, zoom, appearance);
    paintOverBackdrop(painter, face, marks, topLeft, zoom, appearance);
}

CardBackdrop backdropOf(const CardFace& face)
{
    return {face.isNote, face.color, layOut(face).height};
}

void paintBackdrop(QPainter& painter, const CardBackdrop& backdrop, QPointF topLeft, qreal zoom,
    Theme::Appearance appearance)
{
    const QRectF card(0, 0, width, backdrop.height);
    painter.save();
    placeFace(painter, topLeft, zoom);

    paintShadow(painter, card, cornerRadius, Shadow{QColor(0, 0, 0, 31), 9, QPointF(0, 6)});
    // Sticky paper keeps its light tone in the dark appearance.
    const QColor fill = backdrop.color ? swatchColor(*backdrop.color) : Theme::surface().resolve(appearance);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(Theme::continuousRoundedRect(card, cornerRadius));
    // A note card in the dark shares the canvas's surface, where a black edge and the shadow
    // vanish: its edge is light there.
    const bool darkNote = !backdrop.color && appearance == Theme::Appearance::dark;
    strokeInside(painter, card, cornerRadius, darkNote ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26), 0.5);

    if (backdrop.isNote) {
        const QColor secondary = Theme::textSecondary().resolve(appearance);
        const QFontMetricsF metrics(captionFont());
        Icons::paint(painter, QRectF(padX, padY, captionIconWidth, metrics.height()), u"doc.text", 10.5, secondary);
        painter.setFont(captionFont());
        painter.setPen(secondary);
        painter.drawText(QPointF(padX + captionIconWidth + 4, padY + metrics.ascent()), QStringLiteral("Note").toUpper());
    }
    painter.restore();
}

void paintOverBackdrop(QPainter& painter, const CardFace& face, const CardMarks& marks, QPointF topLeft, qreal zoom,
    Theme::Appearance appearance)
{
    const Layout layout = layOut(face);
    const QRectF card(0, 0, width, layout.height);
    painter.save();
    placeFace(painter, topLeft, zoom);

    const QColor ink = face.color ? inkColor(*face.color).resolve(appearance) : Theme::text().resolve(appearance);
    qreal top = padY;
    if (face.isNote)
        top += QFontMetricsF(captionFont()).lineSpacing() + captionGap + spacing;
    painter.setPen(ink);
    if (!layout.title.isEmpty())
        top = drawLines(painter, layout.title, titleFont(), top) + spacing;
    if (!layout.snippet.isEmpty()) {
        QColor faded = ink;
        faded.setAlphaF(ink.alphaF() * 0.8);
        painter.setPen(faded);
        drawLines(painter, layout.snippet, snippetFont(), top);
    }

    // One ring whether the card is selected, a link target or both.
    if (marks.selected || marks.linkTarget)
        strokeInside(painter, card.adjusted(-3, -3, 3, 3), 15, Theme::accent().resolve(appearance), 2);
    if (marks.handle)
        paintHandle(painter, handleFrame(card), appearance);
    painter.restore();
}

QRectF handleFrame(const QRectF& cardFrame, qreal zoom)
{
    const qreal size = handleSize * zoom;
    return QRectF(cardFrame.left() + (width - handleSize + 4) * zoom, cardFrame.center().y() - size / 2, size, size);
}

bool hitsHandle(const QRectF& cardFrame, QPointF point, qreal zoom)
{
    const QRectF frame = handleFrame(cardFrame, zoom);
    const QPointF d = point - frame.center();
    return QPointF::dotProduct(d, d) <= (frame.width() / 2) * (frame.width() / 2);
}

QString accessibleName(const CardFace& face)
{
    return (face.isNote ? QStringLiteral("Note: ") : QStringLiteral("Sticky: ")) + face.title;
}

QString handleToolTip()
{
    return QStringLiteral("Drag onto another note to link them");
}

QString handleAccessibleName()
{
    return QStringLiteral("Link to another note");
}

QList<QPointF> dots(QSizeF size, qreal spacing, QPointF phase)
{
    QList<QPointF> result;
    if (!(spacing >= minimumSpacing))
        return result;
    auto start = [spacing](qreal p) {
        const qreal r = std::fmod(p, spacing);
        return r < 0 ? r + spacing : r;
    };
    const qreal x0 = start(phase.x());
    const qreal y0 = start(phase.y());
    for (qreal y = y0; y < size.height(); y += spacing) {
        for (qreal x = x0; x < size.width(); x += spacing)
            result.append(QPointF(x, y));
    }
    return result;
}

void paintDots(QPainter& painter, QSizeF size, qreal spacing, QPointF phase, Theme::Appearance appearance)
{
    const QList<QPointF> centres = dots(size, spacing, phase);
    if (centres.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A round point of width 1 is the 1-point dot; one call draws the whole grid.
    painter.setPen(QPen(Theme::hairline().resolve(appearance), 1, Qt::SolidLine, Qt::RoundCap));
    painter.drawPoints(centres.constData(), int(centres.size()));
    painter.restore();
}

void paintGrid(QPainter& painter, QSizeF size, const CanvasCamera& camera, Theme::Appearance appearance)
{
    paintDots(painter, size, camera.zoom * gridStep, camera.offset, appearance);
}

void DotPaper::paint(QPainter& painter, const QRectF& exposed, QSizeF size, const CanvasCamera& camera,
    Theme::Appearance appearance)
{
    const QColor surface = Theme::surface().resolve(appearance);
    const qreal spacing = camera.zoom * gridStep;
    if (!(spacing >= minimumSpacing)) {
        painter.fillRect(exposed, surface);
        return;
    }
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (m_image.isNull() || spacing != m_spacing || size != m_size || appearance != m_appearance || ratio != m_ratio) {
        // Dots at half a spacing and then every spacing, over the area and two spacings more.
        const QSizeF area(size.width() + 2 * spacing, size.height() + 2 * spacing);
        m_image = QImage(QSize(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio))),
            QImage::Format_RGB32);
        m_image.setDevicePixelRatio(ratio);
        m_image.fill(surface);
        QPainter dotted(&m_image);
        paintDots(dotted, area, spacing, QPointF(spacing / 2, spacing / 2), appearance);
        m_spacing = spacing;
        m_size = size;
        m_appearance = appearance;
        m_ratio = ratio;
    }
    // Placed so its dots fall on the camera's phase, on whole device pixels so it is copied as it is.
    const auto start = [spacing](qreal p) {
        const qreal r = std::fmod(p, spacing);
        return (r < 0 ? r + spacing : r) - 1.5 * spacing;
    };
    const QPointF at(std::round(start(camera.offset.x()) * ratio) / ratio, std::round(start(camera.offset.y()) * ratio) / ratio);
    painter.save();
    painter.setClipRect(exposed, Qt::IntersectClip);
    painter.drawImage(at, m_image);
    painter.restore();
}

} // namespace CanvasCardFace

size_t qHash(const CardBackdrop& backdrop, size_t seed)
{
    return qHashMulti(seed, backdrop.isNote, backdrop.color ? int(*backdrop.color) + 1 : 0, backdrop.height);
}
