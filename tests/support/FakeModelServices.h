/*
 * Builds an app model whose desk, alerts, search index, widget publisher and toasts merely note or
 * count what they are asked to do. ModelHarness owns these recorders, hands their addresses to the
 * model and makes that model the shared one until it is destroyed. A test acts on the model, then
 * reads the lists and counters.
 */
#pragma once

#include "Model/AppModel.h"
#include "Model/ModelServices.h"
#include "Model/ToastMessage.h"
#include "Store/ModelContext.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"

#include <QStringList>

// Recording stand-ins for the layers above the app model.

class RecordingDesk : public DeskService {
public:
    QStringList calls;

    // The flag is written as a number: an animated sync reads "sync:1", a plain one "sync:0".
    void syncPanels(bool animated) override { calls << QStringLiteral("sync:%1").arg(animated); }
    void restack() override { calls << QStringLiteral("restack"); }
    // toString() keeps the braces, so an expected entry reads "front:{...}"; the same holds for
    // the other calls noted with an identifier.
    void bringToFront(const QUuid& id) override { calls << QStringLiteral("front:") + id.toString(); }
    void focus(const QUuid& id) override { calls << QStringLiteral("focus:") + id.toString(); }
    std::optional<QUuid> keyStickyID() const override { return keySticky; }
    void animateIn(const QUuid& id) override { calls << QStringLiteral("animateIn:") + id.toString(); }
    void peelOff(const QUuid& id, std::function<void()> completion) override
    {
        // Noted before the completion runs, so desk calls made by the completion come after it in
        // the list.
        calls << QStringLiteral("peelOff:") + id.toString();
        if (holdPeels)
            heldPeels << completion;
        else if (completion)
            completion();
    }
    void startRenamingPad(const QUuid& id) override { calls << QStringLiteral("rename:") + id.toString(); }
    void showReminderMenu(const QUuid& id) override { calls << QStringLiteral("reminderMenu:") + id.toString(); }
    QRectF stickyFrame(Sticky&) override { return frame; }
    QRectF padFrame(Pad&) override { return frame; }
    void saveFrames() override { calls << QStringLiteral("saveFrames"); }
    void refitToScreens() override { calls << QStringLiteral("refit"); }

    std::optional<QUuid> keySticky;
    // Returned for every sticky and pad alike.
    QRectF frame{100, 100, 236, 160};
    // Held peels end when the test runs their completions.
    bool holdPeels = false;
    QList<std::function<void()>> heldPeels;
};

class RecordingAlerts : public AlertService {
public:
    int reschedules = 0;
    QList<QUuid> revealed;
    void scheduleReschedule() override { ++reschedules; }
    void revealSticky(const QUuid& id) override { revealed << id; }
    QStringList cleared;
    int authorizationChecks = 0;
    void clearDelivered(const QString& thread) override { cleared << thread; }
    void ensureAuthorization() override { ++authorizationChecks; }
};

class CountingIndex : public SearchIndexService {
public:
    int reindexes = 0;
    // Counted apart from scheduled reindexes, so a test can tell the two requests apart.
    int immediateReindexes = 0;
    void scheduleReindex() override { ++reindexes; }
    void reindexNow() override { ++immediateReindexes; }
    QList<QUuid> withheld;
    void withhold(const QUuid& note) override { withheld << note; }
};

class CountingPublisher : public WidgetPublisher {
public:
    int publishes = 0;
    void schedulePublish() override { ++publishes; }
};

class RecordingToasts : public ToastPresenter {
public:
    QList<ToastMessage> shown;
    void show(const ToastMessage& toast) override { shown << toast; }
};

// A model on an in-memory store (or, for benchmarks, the store in the data folder) with every
// service recorded.
struct ModelHarness {
    explicit ModelHarness(const QString& dataFolder, std::optional<Calendar> calendar = std::nullopt, bool inMemory = true)
        : model(AppModel::Config{inMemory, dataFolder, inMemory ? QString() : dataFolder, std::move(calendar),
              dataFolder + QStringLiteral("/prefs.ini")})
    {
        model.setDesk(&desk);
        model.setAlerts(&alerts);
        model.setSearchIndex(&index);
        model.setWidgetPublisher(&publisher);
        model.setToastPresenter(&toasts);
        // There is one shared model, so a second harness alive at the same time would replace this
        // one, and the first to be destroyed would clear it for both.
        AppModel::setShared(&model);
    }
    ~ModelHarness() { AppModel::setShared(nullptr); }

    // A pad on the desk (not floating) of these sheets, in this order.
    Pad* addPad(const QString& name, const QList<Sticky*>& sheets)
    {
        auto* pad = model.context().insert(std::make_unique<Pad>(name));
        pad->setFloat(false);
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            // Sheets are numbered from 0 in list order: three sheets get 0, 1 and 2.
            sheets[i]->setPadUUID(pad->uuid());
            sheets[i]->setPadOrder(int(i));
        }
        // The pad and its sheets were changed directly, so the model's lists are brought up to
        // date before the test uses them.
        model.reload();
        return pad;
    }

    RecordingDesk desk;
    RecordingAlerts alerts;
    CountingIndex index;
    CountingPublisher publisher;
    RecordingToasts toasts;
    // Declared last, so it is destroyed first, while the recorders it points to still exist.
    AppModel model;
};
