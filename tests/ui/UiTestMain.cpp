#include "desktop/AppWindows.h"
#include "door/TagReads.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the program keeps between runs (the journal of the last batch,
    // the chosen code page) goes to a folder of this run's own.
    char Home[] = "/tmp/corvane-ui-tests-XXXXXX";
    if (!::mkdtemp(Home))
        return 1;
    qputenv("XDG_STATE_HOME", QByteArray(Home) + "/state");
    qputenv("XDG_CONFIG_HOME", QByteArray(Home) + "/config");
    struct TRemove {
        const char* Path;
        ~TRemove() { std::filesystem::remove_all(Path); }
    } RemoveHome{Home};
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication App(argc, argv);
    InitApplication();
    testing::InitGoogleTest(&argc, argv);
    // The suite runs twice: with the tag reads the program makes, and with
    // the one-by-one reads a machine without io_uring falls back to.
    for (int I = 1; I < argc; ++I)
        if (std::strcmp(argv[I], "--tag-reads=one-by-one") == 0)
            UseTagReads(TTagReads::OneByOne);
    const int Result = RUN_ALL_TESTS();
    return Result;
}
