#include "AppWindows.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <csignal>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication App(argc, argv);
    InitApplication();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
