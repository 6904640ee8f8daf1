#include "Model/AppModel.h"

#include "Capture.h"
#include "Shorthand.h"
#include "Store/Clock.h"
#include "Store/Pad.h"
#include "Store/Sticky.h"

#include <QRandomGenerator>

#include <algorithm>

Pad* AppModel::padAtIndex(std::optional<int> index) const
{
    if (!index || *index < 0 || *index >= m_pads.size())
        return nullptr;
    return m_pads[*index];
}

Sticky* AppModel::addCapturedSticky(const CaptureResult& result)
{
    Pad* pad = padAtIndex(result.padIndex);
    const When& when = result.when;

    NewSticky request;
    if (m_screens) {
        if (const auto main = m_screens->mainScreen()) {
            QRandomGenerator* random = QRandomGenerator::global();
            request.at = QPointF(main->visibleFrame.width() - 560 + random->generateDouble() * 60,
                40 + random->generateDouble() * 80);
        }
    }
    request.color = result.color;
    if (result.list) {
        request.kind = StickyKind::list;
        request.title = result.title.value_or(result.parent.value_or(QStringLiteral("Checklist")));
        for (const QString& entry : *result.list)
            request.items.append(CheckItem{QUuid::createUuid(), entry, false, 0, {}, {}, {}});
        request.size = QSizeF(236, std::min<qreal>(26.0 * request.items.size() + 100, 420));
    } else {
        request.kind = StickyKind::text;
        request.text = when.rest.isEmpty() ? result.text : when.rest;
        request.size = QSizeF(236, 120);
    }
    request.pad = pad;
    request.due = when.due;
    request.level = when.level;
    request.repeatRule = when.repeatRule;
    if (when.early)
        request.early = *when.early;
    if (when.timer)
        request.timerMinutes = *when.timer;
    if (!result.tags.isEmpty())
        request.tag = result.tags.first();
    request.quiet = true;

    Sticky* sticky = addSticky(request);
    if (!sticky)
        return nullptr;

    QStringList parts;
    if (when.due)
        parts << QStringLiteral("🔔 ") + Shorthand::when(*when.due, Clock::now(), m_calendar, m_calendar.locale());
    if (when.repeatRule)
        parts << when.repeatRule->label;
    if (when.timer)
        parts << QStringLiteral("⏱ ") + Shorthand::duration(*when.timer * 60.0) + QStringLiteral(" running");
    QString text = QStringLiteral("Stuck");
    if (pad)
        text += QStringLiteral(" onto “") + pad->name() + QStringLiteral("”");
    if (!parts.isEmpty())
        text += QStringLiteral(" · ") + parts.join(QStringLiteral(" · "));

    // The action holds the sticky's id: undo may already have taken the sticky away.
    const QUuid id = sticky->uuid();
    showToast(text, QStringLiteral("Undo"), [this, id] {
        if (Sticky* created = this->sticky(id))
            deleteSticky(*created, false);
    });
    // The first captured reminder asks for notification permission.
    if (when.due && m_alerts)
        m_alerts->ensureAuthorization();
    return sticky;
}
