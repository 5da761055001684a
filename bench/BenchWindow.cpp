/*
 * Takes the file count and makes the folder before Qt starts, then points XDG_STATE_HOME inside
 * it.
 */
#include "BenchWindow.h"

#include "BenchSupport.h"

#include <cstdlib>

TBenchWindow::TBenchWindow(int& Argc, char** Argv, int DefaultCount, const char* Name)
    : Count(ArgCount(Argc, Argv, DefaultCount)), Root(BenchRoot(Name)), FApp(Argc, Argv) {
    InitApplication();
    setenv("XDG_STATE_HOME", (Root + "/state").c_str(), 1);
}
