#pragma once

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

// One QGuiApplication for a whole test program: timers, queued calls and fonts need it.
// Include this header in one source file of the program.
class QtTestApp : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "dorvane-test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QGuiApplication> m_app;
};

inline ::testing::Environment* const qtTestApp = ::testing::AddGlobalTestEnvironment(new QtTestApp);
