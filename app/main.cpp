#include "AppWindows.h"
#include "MainFormU.h"

#include <QApplication>

#include <csignal>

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
    const int Result = App.exec();
    DestroyWindows();
    return Result;
}
