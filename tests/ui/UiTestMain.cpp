#include "AppWindows.h"
#include "TagReads.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication App(argc, argv);
    InitApplication();
    testing::InitGoogleTest(&argc, argv);
    // The suite runs twice: with the tag reads the program makes, and with
    // the one-by-one reads a machine without io_uring falls back to.
    for (int I = 1; I < argc; ++I)
        if (std::strcmp(argv[I], "--tag-reads=one-by-one") == 0)
            UseTagReads(TTagReads::OneByOne);
    return RUN_ALL_TESTS();
}
