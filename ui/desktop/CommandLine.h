#pragma once

// What the command line asks of the program: its usage, its version, or a
// window with the named files and folders listed. A file manager passes
// absolute paths or URLs; a name that looks like an option can still be
// given after "--" or as "./--name".

#include <string>
#include <vector>

struct TCommandLine {
    enum class TAsk { Run, Help, Version, UnknownOption };
    TAsk Ask = TAsk::Run;
    std::string UnknownOption; // the first option not understood
    std::vector<std::string> Files;
};

// "-h" and "--help" ask for the usage, "--version" for the version, and
// any other argument that starts with "--" is an option not understood;
// everything else, and everything after "--", names a file or folder.
// The usage wins over the version, and both over an unknown option.
TCommandLine ReadCommandLine(const std::vector<std::string>& Arguments);

// What "--help" prints.
const char* UsageText();

// The program's version, as "--version" and the about data give it.
const char* ProgramVersion();
