/*
 * Keeps the fixed tables behind the ink tools and the current tool of each id. Widths, radii and
 * dots are looked up by the numeric value of Size, and the raw conversions turn stored values back
 * into enums or none. In the store, setMode() reads through tool() and writes through setTool(),
 * where the hash changes and the signal is sent.
 */
#include "Model/InkTool.h"

#include <array>

namespace {

// Here and in the tables below, the order must match Size: fine 0, medium 1, bold 2.
constexpr std::array<double, 3> penWidths{1.6, 2.4, 4.5};
constexpr std::array<double, 3> highlighterWidths{8, 12, 18};
constexpr std::array<double, 3> eraserRadii{5, 9, 16};
constexpr std::array<double, 3> sizeDots{4, 6, 9};

} // namespace

double InkTool::strokeWidth() const
{
    // The index is not checked, so size must be one of the three values; sizeFromRaw() refuses
    // other numbers.
    const auto index = std::size_t(size);
    return mode == Mode::highlighter ? highlighterWidths[index] : penWidths[index];
}

double InkTool::eraserRadius() const
{
    return eraserRadii[std::size_t(size)];
}

QString InkTool::modeRaw(Mode mode)
{
    switch (mode) {
    case Mode::pen:
        return QStringLiteral("pen");
    case Mode::highlighter:
        return QStringLiteral("highlighter");
    case Mode::eraser:
        return QStringLiteral("eraser");
    }
    return {};
}

std::optional<InkTool::Mode> InkTool::modeFromRaw(const QString& raw)
{
    // Comparing with modeRaw() keeps both directions in step, but a new mode must be added to this
    // list too. Case counts: "Pen" gives none.
    for (Mode mode : {Mode::pen, Mode::highlighter, Mode::eraser}) {
        if (modeRaw(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

std::optional<InkTool::Size> InkTool::sizeFromRaw(int raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return Size(raw);
}

const QList<InkTool::Size>& InkTool::sizes()
{
    static const QList<Size> all{Size::fine, Size::medium, Size::bold};
    return all;
}

QString InkTool::sizeName(Size size)
{
    switch (size) {
    case Size::fine:
        return QStringLiteral("Fine");
    case Size::medium:
        return QStringLiteral("Medium");
    case Size::bold:
        return QStringLiteral("Bold");
    }
    return {};
}

double InkTool::sizeDot(Size size)
{
    return sizeDots[std::size_t(size)];
}

const QList<InkTool::Swatch>& InkTool::swatches()
{
    static const QList<Swatch> quick{
        {0x2E2050, QStringLiteral("Ink")},
        {0xFF3B30, QStringLiteral("Red")},
        {0x0A84FF, QStringLiteral("Blue")},
        {0x34C759, QStringLiteral("Green")},
    };
    return quick;
}

const QList<InkTool::Swatch>& InkTool::moreSwatches()
{
    static const QList<Swatch> more{
        {0xFF9500, QStringLiteral("Orange")},
        {0xFFCC00, QStringLiteral("Yellow")},
        {0xAF52DE, QStringLiteral("Purple")},
        {0xFF2D55, QStringLiteral("Pink")},
        {0x30B0C7, QStringLiteral("Teal")},
        {0xA2845E, QStringLiteral("Brown")},
        {0x8E8E93, QStringLiteral("Grey")},
        {0x000000, QStringLiteral("Black")},
    };
    return more;
}

QString InkTool::colourName(quint32 color)
{
    // The whole value is compared, so 0xFF2E2050 is "Custom" although its low 24 bits are those of
    // "Ink".
    for (const QList<Swatch>* list : {&swatches(), &moreSwatches()}) {
        for (const Swatch& swatch : *list) {
            if (swatch.color == color)
                return swatch.name;
        }
    }
    return QStringLiteral("Custom");
}

InkToolStore& InkToolStore::shared()
{
    // Never deleted, so it is still there for callers that run during static destruction.
    static InkToolStore* store = new InkToolStore;
    return *store;
}

InkTool InkToolStore::tool(const QUuid& id) const
{
    // value() inserts nothing, so asking for an unknown id does not grow the hash.
    return m_tools.value(id, InkTool{});
}

void InkToolStore::setTool(const InkTool& tool, const QUuid& id)
{
    m_tools.insert(id, tool);
    // Sent after the insert, so a slot that calls tool(id) gets the new value.
    Q_EMIT toolChanged(id);
}

void InkToolStore::setMode(InkTool::Mode mode, const QUuid& id)
{
    InkTool changed = tool(id);
    changed.mode = mode;
    setTool(changed, id);
}
