#pragma once

// What every benchmark of the window starts with: Qt offscreen, the
// application set up as the program sets it, the number of files from the
// command line, and a folder for the corpus, beside which the journal of
// each batch is kept (not in the home of whoever runs the benchmark).

#include "desktop/AppWindows.h"

#include <QApplication>

#include <string>

// Runs first: Qt reads the platform when the application is made.
struct TOffscreen {
    TOffscreen() { qputenv("QT_QPA_PLATFORM", "offscreen"); }
};

class TBenchWindow : TOffscreen {
public:
    // Name names the corpus's folder; DefaultCount is the number of files
    // when the command line gives none.
    TBenchWindow(int& Argc, char** Argv, int DefaultCount, const char* Name);

    const int Count;
    const std::string Root;

private:
    QApplication FApp;
};
