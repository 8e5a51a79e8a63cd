// The application object that the sound layer needs, made before the first
// test runs. Sound tests need no event loop on the test's own thread.
#pragma once

#include <QCoreApplication>

#include <gtest/gtest.h>

class MediaTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "media_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
};
