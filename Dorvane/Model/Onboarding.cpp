#include "Model/Onboarding.h"

#include "Identifier.h"

#include "Model/AppModel.h"
#include "Model/StickyOps.h"
#include "Store/HotKeyName.h"
#include "Store/ModelContext.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"

#include <QPointer>

namespace {

constexpr QSizeF gettingStartedSize(268, 236);
// From the right and top edges of the screen's visible frame: in the top right corner, left of
// where the alert panel shows its cards (382 wide), so the first reminder leaves it in sight. The
// desk's own windows there move it further, as any new sticky.
constexpr double gettingStartedRight = 382 + 16 + 268;
constexpr double gettingStartedTop = 40;

} // namespace

Onboarding::Onboarding(AppModel& model, std::function<QString(const QString& name)> hotKeyText)
    : m_model(model)
    , m_hotKeyText(std::move(hotKeyText))
{
}

QString Onboarding::stepText(int step) const
{
    switch (step) {
    case quickCapture: {
        const QString keys = m_hotKeyText ? m_hotKeyText(HotKeyName::capture) : QString();
        if (keys.isEmpty())
            return QStringLiteral("Quick-capture something (tray › Quick Capture)");
        return QStringLiteral("Quick-capture something (%1)").arg(keys);
    }
    case makePad:
        return QStringLiteral("Drop one sticky on another to make a pad");
    case pinNote:
        return QStringLiteral("Pin a note to your desktop");
    case setReminder:
        return QStringLiteral("Set a reminder (Ctrl+R)");
    case shorthand:
        return QStringLiteral("Type “call mom 5p” in a sticky");
    case openApp:
        return QStringLiteral("Open Dorvane (Ctrl+O)");
    default:
        return {};
    }
}

QStringList Onboarding::stepTexts() const
{
    QStringList texts;
    for (int step = 0; step < stepCount; ++step)
        texts << stepText(step);
    return texts;
}

Sticky* Onboarding::start(const std::optional<Screens::Screen>& screen)
{
    Prefs& prefs = m_model.prefs();
    // A start cut short after its sticky was saved but before the flag was: that sticky it is.
    Sticky* sticky = this->sticky();
    if (!sticky) {
        StickyOps::NewSticky request;
        request.kind = StickyKind::list;
        request.color = PaperColor::lemon;
        request.title = title;
        for (const QString& text : stepTexts())
            request.items << CheckItem{newIdentifier(), text};
        request.size = gettingStartedSize;
        request.quiet = true;
        if (screen) {
            request.screen = screen;
            request.at = QPointF(screen->visibleFrame.width() - gettingStartedRight, gettingStartedTop);
        }
        sticky = m_model.stickyOps().addStickyWithoutUndo(request);
        prefs.setValue(stickyKey, sticky->uuid().toString(QUuid::WithoutBraces));
    }
    // The flag is set only once the sticky is in the store: a start killed before its save makes
    // the sticky again next time instead of never.
    m_model.saveNow();
    if (!m_model.context().hasChanges())
        prefs.setValue(onboardedKey, true);
    return sticky;
}

Sticky* Onboarding::sticky() const
{
    const QUuid id = QUuid::fromString(m_model.prefs().stringValue(stickyKey));
    if (id.isNull())
        return nullptr;
    return m_model.sticky(id);
}

void Onboarding::tick(int step)
{
    Sticky* list = sticky();
    if (!list || step < 0 || step >= stepCount)
        return;
    QList<CheckItem> items = list->items();
    // While the list keeps its six rows a step is its row, whatever the user made of the text.
    qsizetype index = -1;
    if (items.size() == stepCount) {
        index = step;
    } else {
        const QString text = stepText(step);
        for (qsizetype i = 0; i < items.size() && index < 0; ++i) {
            if (items.at(i).text == text)
                index = i;
        }
    }
    if (index < 0 || items.at(index).done)
        return;

    items[index].done = true;
    m_model.context().processPendingChanges();
    m_model.withoutUndo([&] { list->setItems(items); });
    m_model.scheduleSave();
    if (std::any_of(items.cbegin(), items.cend(), [](const CheckItem& item) { return !item.done; }))
        return;

    const QUuid id = list->uuid();
    m_model.prefs().remove(stickyKey);
    // The step's own action may still show its toast (a new pad's, say): this one comes after it,
    // once it has had its time, rather than being replaced by it.
    QMetaObject::invokeMethod(&m_model, [model = QPointer<AppModel>(&m_model), id] {
        if (!model)
            return;
        model->showToastAfterCurrent(doneMessage, peelOffTitle, [model, id] {
            if (!model || !model->desk() || !model->sticky(id))
                return;
            model->desk()->peelOff(id, [model, id] {
                if (!model)
                    return;
                if (Sticky* done = model->sticky(id))
                    model->stickyOps().peelOff(*done);
            });
        });
    }, Qt::QueuedConnection);
}
