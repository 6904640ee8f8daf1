// A whole dorvane:// link, as a second launch or a widget hands it over, routed by a model on
// an in-memory store with one note, one sticky and two pads.
#include "FuzzSupport.h"

#include "FakeStickyServices.h"

#include "Model/AppModel.h"
#include "Model/CaptureOps.h"
#include "Model/CapturePanelService.h"
#include "Model/CapturedStickyService.h"
#include "Model/NoteOps.h"
#include "Model/NotesWindowService.h"
#include "Model/SettingsOpenerService.h"
#include "Model/StatusItemService.h"
#include "Model/URLRouter.h"
#include "Store/Clock.h"
#include "Store/ModelContext.h"
#include "Store/Note.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrl>

namespace {

const QUuid kNote = QUuid::fromString(QStringLiteral("6B1F3C2A-9D4E-4F11-8A2B-0C5D7E9F1A3B"));
const QUuid kSticky = QUuid::fromString(QStringLiteral("0F1E2D3C-4B5A-4968-8776-655443322110"));

// The layers above the model do nothing; a captured line becomes a sticky as in the app.
struct Services : NotesWindowService, CapturePanelService, SettingsOpenerService, StatusItemService,
                  CapturedStickyService {
    AppModel* model = nullptr;
    void show() override {}
    std::optional<QString> folderFilter() const override { return std::nullopt; }
    void focusTitleFor(const QUuid&) override {}
    void install() override {}
    void show(const std::optional<QString>&) override {}
    void toggle() override {}
    void open(std::optional<SettingsOpener::Tab>) override {}
    void install(AppModel&) override {}
    void showPopover() override {}
    void updateNext(const AlertEngine::NextUp&) override {}
    void addCapturedSticky(const CaptureResult& result) override { model->captureOps().addCapturedSticky(result); }
};

struct Router {
    QTemporaryDir folder;
    StickyHarness harness{folder.path(), FuzzSupport::calendar()};
    Services services;

    Router()
    {
        AppModel& model = harness.model;
        services.model = &model;
        model.noteOps().setNotesWindow(&services);
        model.setCapturePanel(&services);
        model.setSettingsOpener(&services);
        model.setStatusItems(&services);
        model.urlRouter().setCapturedStickies(&services);
        auto note = std::make_unique<Note>(QStringLiteral("Groceries"), QStringLiteral("Inbox"), QList<BlockData>{});
        note->setUuid(kNote);
        model.context().insert(std::move(note));
        auto sticky = std::make_unique<Sticky>(StickyKind::text, PaperColor::lemon);
        sticky->setUuid(kSticky);
        model.context().insert(std::move(sticky));
        model.context().insert(std::make_unique<Pad>(QStringLiteral("Work")));
        model.context().insert(std::make_unique<Pad>(QStringLiteral("Home Projects")));
        model.reload();
    }
    ~Router()
    {
        AppModel& model = harness.model;
        model.noteOps().setNotesWindow(nullptr);
        model.setCapturePanel(nullptr);
        model.setSettingsOpener(nullptr);
        model.setStatusItems(nullptr);
        model.urlRouter().setCapturedStickies(nullptr);
    }
};

// Never destroyed at exit: the store's entity tables are statics that may already be gone.
Router* router = nullptr;
int routed = 0;
// Links that make stickies fill the store; a fresh one now and then keeps memory flat.
constexpr int kFreshStoreEvery = 500;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::silenceQtMessages();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!router || ++routed % kFreshStoreEvery == 0) {
        delete router;
        router = new Router;
    }
    const QString text = FuzzSupport::text(data, size);
    // Each link comes well after the last, past the guard against a link repeated within a second.
    static qint64 links = 0;
    Clock::set([] { return FuzzSupport::now().addSecs(2 * links); });
    ++links;
    router->harness.model.urlRouter().routeURL(QUrl(text));
    ++links;
    router->harness.model.urlRouter().routeURL(QUrl(text, QUrl::StrictMode));
    router->harness.toasts.shown.clear();
    router->harness.alerts.revealed.clear();
    router->harness.desk.calls.clear();
    router->harness.chrome.calls.clear();
    return 0;
}
