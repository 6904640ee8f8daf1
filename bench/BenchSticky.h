#pragma once

#include "Bodies/StickyBodies.h"
#include "Desk/StickyPanel.h"
#include "Model/AppModel.h"
#include "Store/ModelContext.h"
#include "Store/Sticky.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <memory>

// One sticky in its own window: a model of its own in a temporary folder, shared with the views,
// and the bodies the sticky's view asks for.
struct BenchSticky {
    BenchSticky(StickyKind kind, PaperColor color)
        : model(AppModel::Config{true, folder.path(), {}, std::nullopt, folder.filePath("prefs.ini")})
    {
        AppModel::setShared(&model);
        StickyBodyFactory::setShared(&bodies);
        sticky = model.context().insert(std::make_unique<Sticky>(kind, color));
    }
    ~BenchSticky()
    {
        panel.reset();
        StickyBodyFactory::setShared(nullptr);
        AppModel::setShared(nullptr);
    }
    // Once the sticky is filled in: its window at `frame`.
    void show(const QRect& frame)
    {
        model.reload();
        panel = std::make_unique<StickyPanel>(model, *sticky, frame);
        panel->show();
    }
    // A key pressed and let go in `target`, then what it set off (the repaint among it).
    static void press(QWidget* target, Qt::Key key, const QString& text)
    {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &up);
        QApplication::processEvents();
    }

    QTemporaryDir folder;
    AppModel model;
    StickyBodies bodies{model};
    Sticky* sticky = nullptr;
    std::unique_ptr<StickyPanel> panel;
};
