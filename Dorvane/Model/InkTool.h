#pragma once

#include "UuidKey.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// How the pointer draws on an ink canvas: pen, highlighter or eraser, in one of three sizes.
struct InkTool {
    enum class Mode { pen, highlighter, eraser };
    enum class Size : int { fine = 0, medium = 1, bold = 2 };

    Mode mode = Mode::pen;
    Size size = Size::medium;
    bool eraseWhole = true;
    // Only hosts that keep no colour of their own (drawing blocks) read it.
    quint32 ink = 0x2E2050;

    bool operator==(const InkTool&) const = default;

    // Width of new strokes: the pen row for the pen and the eraser, the highlighter row otherwise.
    double strokeWidth() const;
    double eraserRadius() const;

    static QString modeRaw(Mode mode);
    static std::optional<Mode> modeFromRaw(const QString& raw);
    static std::optional<Size> sizeFromRaw(int raw);
    static const QList<Size>& sizes();
    static QString sizeName(Size size);
    // Diameter of the size's dot in the tool row.
    static double sizeDot(Size size);

    struct Swatch {
        quint32 color;
        QString name;
        bool operator==(const Swatch&) const = default;
    };
    // The four quick swatches of the tool row.
    static const QList<Swatch>& swatches();
    // The eight further colours of the colour grid.
    static const QList<Swatch>& moreSwatches();
    // The first swatch's name with that colour, or "Custom".
    static QString colourName(quint32 color);
};

// The tool of every sketch sticky and drawing block, by its UUID, while the app runs; never saved.
// Main thread only.
class InkToolStore : public QObject {
    Q_OBJECT
public:
    static InkToolStore& shared();

    // The default tool for an id never set.
    InkTool tool(const QUuid& id) const;
    // Announces the change even when the value is the same.
    void setTool(const InkTool& tool, const QUuid& id);
    // Replaces only the mode, keeping size, eraser kind and ink.
    void setMode(InkTool::Mode mode, const QUuid& id);

Q_SIGNALS:
    void toolChanged(const QUuid& id);

private:
    UuidHash<InkTool> m_tools;
};
