#pragma once

#include "Store/ModelContext.h"
#include "Store/Note.h"

#include <QDateTime>
#include <QStringList>

#include <random>

// A store of many notes as a long-time user has them: 3 to 8 blocks each (paragraphs, to-dos
// open and done, headings, the odd tag and link), six folders, and dates spread over 400 days.
// The same seed gives the same notes, so runs and builds compare.
namespace ManyNotes {

inline const QStringList& folders()
{
    static const QStringList made{QStringLiteral("Inbox"), QStringLiteral("Work"), QStringLiteral("Work/Projects"),
        QStringLiteral("Work/Meetings"), QStringLiteral("Home"), QStringLiteral("Travel")};
    return made;
}

inline const QStringList& words()
{
    static const QStringList made = QStringLiteral(
        "agenda budget garden invoice meeting recipe travel roadmap hiring launch review draft plan ticket "
        "dentist school train flight hotel museum coffee supplier quarter report design sketch bicycle "
        "apartment lease insurance taxes birthday present concert library holiday weekend project milestone "
        "customer interview feedback release backlog estimate paint kitchen window letter parcel")
                                        .split(u' ');
    return made;
}

// Inserts `count` notes into the context (not saved); `now` is the newest date.
inline void insert(ModelContext& context, int count, const QDateTime& now)
{
    std::mt19937 random(20261217);
    const auto pick = [&](int below) { return int(random() % unsigned(below)); };
    const auto sentence = [&](int length) {
        QStringList parts;
        for (int w = 0; w < length; ++w)
            parts << words().at(pick(int(words().size())));
        return parts.join(u' ');
    };
    for (int i = 0; i < count; ++i) {
        QList<BlockData> blocks;
        const int blockCount = 3 + pick(6);
        for (int b = 0; b < blockCount; ++b) {
            const int shape = pick(10);
            if (shape < 5) {
                QString text = sentence(8 + pick(16));
                if (pick(6) == 0)
                    text += QStringLiteral(" #") + words().at(pick(8));
                if (pick(9) == 0)
                    text += QStringLiteral(" see [[") + sentence(2) + QStringLiteral("]]");
                blocks << BlockData::make(BlockKind::paragraph, text);
            } else if (shape < 8) {
                blocks << BlockData::make(BlockKind::todo, sentence(3 + pick(6)), pick(3) == 0);
            } else {
                blocks << BlockData::make(BlockKind::heading, sentence(2 + pick(3)));
            }
        }
        const QString title = sentence(2 + pick(4)) + QStringLiteral(" %1").arg(i);
        auto* note = context.insert(std::make_unique<Note>(title, folders().at(pick(int(folders().size()))), blocks));
        const QDateTime updated = now.addSecs(-qint64(pick(400 * 24 * 60)) * 60);
        note->setCreated(updated.addDays(-pick(30)));
        note->setOpened(updated);
        note->setUpdated(updated);
        if (pick(200) == 0)
            note->setPinned(true);
    }
}

} // namespace ManyNotes
