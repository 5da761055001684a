#include "MainFormU.h"
#include "desktop/AppWindows.h"
#include "desktop/CommandLine.h"
#include "desktop/StartupFiles.h"

#include <QApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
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
    // The usage and the version need no display, so they come before Qt.
    switch (ReadCommandLine({argv + 1, argv + argc}).Ask) {
    case TCommandLine::TAsk::Help:
        std::fputs(UsageText(), stdout);
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    case TCommandLine::TAsk::Version:
        std::printf("corvane %s\n", ProgramVersion());
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    default: // Qt's own options are not known yet
        break;
    }
    QApplication App(argc, argv);
    // Qt has taken its own options out of argv; the rest are the files a
    // file manager asked us to open, and their bytes are the names.
    const TCommandLine Line = ReadCommandLine({argv + 1, argv + argc});
    if (Line.Ask == TCommandLine::TAsk::UnknownOption) {
        std::fprintf(stderr, "corvane: unknown option \"%s\"\nTry \"corvane --help\".\n",
                     Line.UnknownOption.c_str());
        return 2;
    }
    InitApplication();
    // Ties the running program to its installed desktop entry and icon.
    QGuiApplication::setDesktopFileName("org.corvane.Corvane");
    CreateWindows();
    MainForm->show();
    // Listed from inside the event loop, like any drop: a close request
    // during the load then ends the program once the load is done.
    if (!Line.Files.empty())
        QTimer::singleShot(0, MainForm, [Files = StartupFiles(Line.Files, WorkingDirectory())] {
            MainForm->DropFiles(Files);
        });
    const int Result = App.exec();
    DestroyWindows();
    return Result;
}
