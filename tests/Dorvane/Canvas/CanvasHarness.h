#pragma once

#include "UuidKey.h"
#include "FakeIndexServices.h"
#include "TestTime.h"
#include "WidgetTestApp.h"

#include "Canvas/CanvasView.h"
#include "Store/Clock.h"
#include "Store/Note.h"
#include "Store/Prefs.h"
#include "Store/Sticky.h"

#include <QApplication>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A model with notes and stickies, and a canvas shown in a window of its own.
class CanvasHarness : public ::testing::Test {
protected:
    QTemporaryDir folder;
    // One instant for every note made, so the model's newest-first list keeps the order they were made in.
    Clock::Fixed clock{TestTime::worked(TestTime::calendar())};
    IndexHarness harness{folder.path(), TestTime::calendar()};
    AppModel& model = harness.model;
    std::unique_ptr<QWidget> window;
    CanvasView* view = nullptr;

    Note* addNote(const QString& title, std::optional<QPointF> place = std::nullopt)
    {
        Note* note = harness.addNote(title);
        if (place) {
            note->setCanvasX(place->x());
            note->setCanvasY(place->y());
        }
        return note;
    }
    Sticky* addSticky(StickyKind kind = StickyKind::text, std::optional<QPointF> place = std::nullopt)
    {
        Sticky* sticky = model.context().insert(std::make_unique<Sticky>(kind, PaperColor::lemon));
        if (place) {
            sticky->setCanvasX(place->x());
            sticky->setCanvasY(place->y());
        }
        model.reload();
        return sticky;
    }

    // Stores a camera, as an earlier showing would have.
    void storeCamera(double zoom, QPointF offset)
    {
        CanvasCamera camera;
        camera.zoom = zoom;
        camera.offset = offset;
        model.prefs().setValue(CanvasState::cameraKey, QJsonDocument(camera.toJson()).toJson(QJsonDocument::Compact));
    }

    // The canvas filling an 800 × 600 window, shown and active.
    CanvasView& show(QSize size = QSize(800, 600))
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        view = new CanvasView(model, window.get());
        view->setGeometry(QRect(QPoint(0, 0), size));
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The first frame measures the cards' faces.
        view->repaint();
        return *view;
    }

    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, at, view->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(view, &event);
    }
    // A left drag through the points; the modifiers are held at the press and at the release as given.
    void drag(const QList<QPointF>& points, Qt::KeyboardModifiers atPress = Qt::NoModifier,
              Qt::KeyboardModifiers atRelease = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, points.first(), Qt::LeftButton, Qt::LeftButton, atPress);
        for (qsizetype i = 1; i < points.size(); ++i)
            send(QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton, atPress);
        send(QEvent::MouseButtonRelease, points.last(), Qt::LeftButton, Qt::NoButton, atRelease);
    }
    void click(QPointF at) { drag({at}); }

    UuidSet ids(const QList<QUuid>& list) { return {list.cbegin(), list.cend()}; }
};

// Three notes in a row at zoom 1, offset (0, 0): a at x 100, b at 400, c at 700, all from y 100.
class CanvasRow : public CanvasHarness {
protected:
    Note* a = nullptr;
    Note* b = nullptr;
    Note* c = nullptr;

    void addRow(const QString& first, const QString& second, const QString& third)
    {
        storeCamera(1, QPointF(0, 0));
        a = addNote(first, QPointF(100, 100));
        b = addNote(second, QPointF(400, 100));
        c = addNote(third, QPointF(700, 100));
    }
};
