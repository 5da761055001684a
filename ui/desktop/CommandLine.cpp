/*
 * Sorts the arguments into a TCommandLine in one pass and holds the usage and version texts. The
 * loop only gathers flags, files and the first unknown option; the choice between them comes after
 * it, so the order of the options does not matter.
 */
#include "desktop/CommandLine.h"

TCommandLine ReadCommandLine(const std::vector<std::string>& Arguments) {
    TCommandLine Line;
    bool WantsHelp = false;
    bool WantsVersion = false;
    bool OptionsEnded = false;
    for (const std::string& Argument : Arguments) {
        // Tested first, so that after "--" even "--help" or a second "--" is taken as a file.
        if (OptionsEnded) {
            Line.Files.push_back(Argument);
        } else if (Argument == "--") {
            OptionsEnded = true;
        } else if (Argument == "-h" || Argument == "--help") {
            WantsHelp = true;
        } else if (Argument == "--version") {
            WantsVersion = true;
        } else if (Argument.starts_with("--")) {
            // With "--foo --bar" this keeps "--foo". An argument with a single dash, such as "-x",
            // does not come here but is listed as a file.
            if (Line.UnknownOption.empty())
                Line.UnknownOption = Argument;
        } else {
            Line.Files.push_back(Argument);
        }
    }
    using enum TCommandLine::TAsk;
    // For "--foo --version" Ask is Version, while UnknownOption still holds "--foo".
    if (WantsHelp)
        Line.Ask = Help;
    else if (WantsVersion)
        Line.Ask = Version;
    else if (!Line.UnknownOption.empty())
        Line.Ask = UnknownOption;
    return Line;
}

const char* UsageText() {
    return "Usage: corvane [OPTION]... [FILE-OR-FOLDER]...\n"
           "Put batches of MP3 files and their ID3v1 tags in order.\n"
           "\n"
           "The files and folders named, as paths or file: URLs, are listed at start\n"
           "as if dropped on the window; folders are searched for .mp3 files.\n"
           "\n"
           "  -h, --help     show this text and exit\n"
           "      --version  show the version and exit\n"
           "  --             take every later argument as a file or folder\n"
           "\n"
           "More in the manual: man corvane, once installed; before that, in the\n"
           "source folder: man -l packaging/corvane.1\n";
}

const char* ProgramVersion() {
    return CORVANE_VERSION;
}
