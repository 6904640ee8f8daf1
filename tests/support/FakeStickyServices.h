/*
 * Builds a model for sticky tests on a fixed screen, with the desk chrome calls recorded, and
 * turns the store into text that can be compared. StickyHarness attaches its fakes when
 * constructed and detaches them when destroyed. deskSnapshot() works on a context alone and
 * changes nothing in it.
 */
#pragma once

#include "FakeModelServices.h"
#include "FakeScreens.h"

#include "Model/DeskChromeService.h"
#include "Model/DeskOps.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"

#include <QStringList>

class RecordingDeskChrome : public DeskChromeService {
public:
    QStringList calls;
    void refreshWidgets() override { calls << QStringLiteral("widgets"); }
    void updatePresenting() override { calls << QStringLiteral("presenting"); }
    void clearAutoPresentation() override { calls << QStringLiteral("clearAuto"); }
};

// The model harness with one 1440 x 900 screen (a 25-point panel on top) and the desk chrome recorded.
struct StickyHarness : ModelHarness {
    explicit StickyHarness(const QString& dataFolder, std::optional<Calendar> calendar = std::nullopt)
        : ModelHarness(dataFolder, std::move(calendar))
    {
        model.setScreens(&screens);
        model.deskOps().setDeskChrome(&chrome);
    }
    ~StickyHarness()
    {
        // Needed because `screens` and `chrome` are destroyed before the base class part that
        // holds the model; without this the model would be left with pointers to dead objects.
        model.setScreens(nullptr);
        model.deskOps().setDeskChrome(nullptr);
    }

    static Screens::Screen mainScreen()
    {
        return Screens::Screen{QStringLiteral("DISPLAY-1"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)};
    }

    FakeScreens screens{QList<Screens::Screen>{mainScreen()}};
    RecordingDeskChrome chrome;
};

// Every live sticky and pad with the fields the sticky operations change, for comparing the
// store before and after undo and redo.
inline QStringList deskSnapshot(const ModelContext& context)
{
    QStringList lines;
    // The cast below is unchecked and relies on asking for the matching entity.
    for (PersistentObject* object : context.objects(Sticky::entity())) {
        const auto* s = static_cast<const Sticky*>(object);
        // Items and text go in last, through one two-argument call, so a percent sign typed in a
        // note is not taken for a placeholder. An expanded float outside a pad has `f1 c0` and
        // `pad -/` followed by its order.
        lines << QStringLiteral("sticky %1 %2 %3 f%4 c%5 %6x%7 pad %8/%9 items %10 text %11")
                     .arg(s->uuid().toString(), s->kindRaw(), s->colorRaw())
                     .arg(int(s->isFloat()))
                     .arg(int(s->collapsed()))
                     .arg(s->width())
                     .arg(s->height())
                     .arg(s->padUUID() ? s->padUUID()->toString() : QStringLiteral("-"))
                     .arg(s->padOrder())
                     .arg(QString::fromUtf8(s->itemsData().value_or(QByteArray())), s->plainText());
    }
    for (PersistentObject* object : context.objects(Pad::entity())) {
        const auto* p = static_cast<const Pad*>(object);
        lines << QStringLiteral("pad %1 %2 c%3").arg(p->uuid().toString(), p->name()).arg(int(p->collapsed()));
    }
    // Stickies come before pads, each in the order the context returns them, so a change in that
    // order also makes two snapshots differ.
    return lines;
}
