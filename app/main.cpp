#include "AppWindows.h"
#include "MainFormU.h"
#include "StartupFiles.h"

#include <QApplication>

#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string WorkingDirectory() {
    std::vector<char> Buffer(4096);
    while (!::getcwd(Buffer.data(), Buffer.size())) {
        if (errno != ERANGE)
            return "/";
        Buffer.resize(Buffer.size() * 2);
    }
    return Buffer.data();
}

} // namespace

int main(int argc, char** argv) {
    // A write past a file-size limit must come back as an error to report,
    // not end the program with the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication App(argc, argv);
    InitApplication();
    // Ties the running program to its installed desktop entry and icon.
    QGuiApplication::setDesktopFileName("org.corvane.Corvane");
    CreateWindows();
    MainForm->show();
    // Qt has taken its own options out of argv; the rest are the files a
    // file manager asked us to open, and their bytes are the names.
    const std::vector<std::string> Arguments(argv + 1, argv + argc);
    if (!Arguments.empty())
        MainForm->DropFiles(StartupFiles(Arguments, WorkingDirectory()));
    const int Result = App.exec();
    DestroyWindows();
    return Result;
}
