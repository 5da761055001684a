#include "AppWindows.h"
#include "MainFormU.h"
#include "StartupFiles.h"

#include <QApplication>
#include <QTimer>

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
    // Listed from inside the event loop, like any drop: a close request
    // during the load then ends the program once the load is done.
    const std::vector<std::string> Arguments(argv + 1, argv + argc);
    if (!Arguments.empty())
        QTimer::singleShot(0, MainForm, [Files = StartupFiles(Arguments, WorkingDirectory())] {
            MainForm->DropFiles(Files);
        });
    const int Result = App.exec();
    DestroyWindows();
    return Result;
}
