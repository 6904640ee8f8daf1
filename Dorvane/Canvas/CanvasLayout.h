#pragma once

#include "Canvas/CanvasCardFace.h"
#include "PaperColor.h"
#include "UuidKey.h"

#include <QByteArray>

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>

#include <optional>

class AppModel;
class Note;

// One card of the canvas: a note or a sticky, derived from the app model, never stored.
struct CanvasCard {
    QUuid id;
    // Top left corner in canvas coordinates.
    QPointF origin;
    bool isNote = false;
    QString title;
    QString snippet;
    // A sticky's paper; none for a note.
    std::optional<PaperColor> color;

    // What its face shows; the place is where the face goes.
    CardFace face() const { return {isNote, title, snippet, color}; }
    bool operator==(const CanvasCard&) const = default;
};

namespace CanvasLayout {

// A card is this wide, and this tall until its face has been measured.
inline constexpr double cardWidth = CanvasCardFace::width;
inline constexpr double unmeasuredHeight = CanvasCardFace::unmeasuredHeight;
// The room a placed card keeps free of automatic slots.
inline constexpr double slotWidth = 190;
inline constexpr double slotHeight = 120;

// The notes' snippets kept from one derivation of the cards to the next, each with the stored
// blocks it was made from: a change of the model leaves most notes' blocks as they were, and
// making every snippet again costs more than the rest of the derivation.
class Snippets {
public:
    QString of(const Note& note);
    // Forgets the notes not asked for since the last call.
    void sweep();

private:
    struct Entry {
        std::optional<QByteArray> blocks;
        QString snippet;
        // The round of derivation it was last asked for in.
        quint64 round = 0;
    };
    UuidHash<Entry> m_entries;
    quint64 m_round = 1;
    qsizetype m_asked = 0;
};

// Every note and then every non-sketch sticky that is not hidden from the canvas, in the model's
// order; cards without a stored place take the free automatic slots. With `snippets`, a note's
// snippet is made again only when its blocks changed.
QList<CanvasCard> cards(const AppModel& model, Snippets* snippets = nullptr);

// Hands out automatic places: four columns 250 apart from x 40, rows 150 apart from y 40,
// skipping every slot whose room meets a taken rectangle.
class Slots {
public:
    explicit Slots(QList<QRectF> taken) : m_taken(std::move(taken)) {}
    QPointF next();

private:
    QList<QRectF> m_taken;
    int m_n = 0;
};

} // namespace CanvasLayout
