#pragma once

#include <QApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

// One application object for a whole test program, made before the first test and gone after
// the last. A folder's tests share one program: when any of its files needs widgets, the
// application is a QApplication for all of them (Qt allows only one).
class TestApp : public ::testing::Environment {
public:
    static bool require(bool widgets)
    {
        static TestApp* const app = static_cast<TestApp*>(::testing::AddGlobalTestEnvironment(new TestApp));
        app->m_widgets = app->m_widgets || widgets;
        return true;
    }

    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "dorvane-tests";
        static char* argv[] = {name, nullptr};
        if (m_widgets)
            m_app = std::make_unique<QApplication>(argc, argv);
        else
            m_app = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    bool m_widgets = false;
    std::unique_ptr<QGuiApplication> m_app;
};
