// What the program takes from outside at start: its command line, the
// files a file manager names, and the screen it has to fit on.

#include "desktop/CommandLine.h"
#include "desktop/ScreenPlacement.h"
#include "desktop/StartupFiles.h"
#include "text/DisplayText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Bytes(const QStringList& Files) {
    std::vector<std::string> Paths;
    for (const QString& File : Files)
        Paths.push_back(PathFromQString(File));
    return Paths;
}

} // namespace

TEST(StartupFiles, PathsAndLocalFileUrlsAreTakenByTheirBytes) {
    struct TCase {
        std::string Argument, WorkingDirectory;
        std::vector<std::string> Expected;
    } Cases[] = {
        {"/music/a.mp3", "/home/u", {"/music/a.mp3"}},
        {"rel/a.mp3", "/home/u", {"/home/u/rel/a.mp3"}},
        {"a.mp3", "/", {"/a.mp3"}},
        {"Caf\xE9.mp3", "/m", {"/m/Caf\xE9.mp3"}},
        {"file:///x/Caf%E9%20b.mp3", "/home/u", {"/x/Caf\xE9 b.mp3"}},
        {"file://localhost/x/y", "/home/u", {"/x/y"}},
        {"file:/x/y", "/home/u", {"/x/y"}},
        // One plain path for each file: no "." or empty parts, and a ".."
        // that goes up the working folder taken out; one after a part the
        // argument names is kept, since that part may be a link.
        {"./a.mp3", "/home/u", {"/home/u/a.mp3"}},
        {"../../x//a.mp3", "/home/u", {"/x/a.mp3"}},
        {"../../../a.mp3", "/home/u", {"/a.mp3"}},
        {"sub/../a.mp3", "/home/u", {"/home/u/sub/../a.mp3"}},
        {"/m/./x//a.mp3", "/home/u", {"/m/x/a.mp3"}},
        {"a.mp3", "/home/u/", {"/home/u/a.mp3"}},
        // Nothing on this disk: another host's file, a web address, nothing.
        {"file://server/x/y.mp3", "/home/u", {}},
        {"https://example.org/a.mp3", "/home/u", {}},
        {"", "/home/u", {}},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(Bytes(StartupFiles({C.Argument}, C.WorkingDirectory)), C.Expected) << C.Argument;
    EXPECT_EQ(Bytes(StartupFiles({"b", "/a", "file:///c"}, "/w")),
              (std::vector<std::string>{"/w/b", "/a", "/c"}))
        << "in the order given";
}

TEST(CommandLine, OptionsAreToldFromFilesAndFolders) {
    using enum TCommandLine::TAsk;
    using TFiles = std::vector<std::string>;
    struct TCase {
        std::vector<std::string> Arguments;
        TCommandLine::TAsk Ask;
        std::string UnknownOption;
        TFiles Files;
    } Cases[] = {
        {{}, Run, "", {}},
        {{"/m/a.mp3", "file:///m/b", "rel"}, Run, "", {"/m/a.mp3", "file:///m/b", "rel"}},
        {{"--help"}, Help, "", {}},
        {{"-h", "a.mp3"}, Help, "", {"a.mp3"}},
        {{"--version"}, Version, "", {}},
        {{"--version", "--help"}, Help, "", {}},
        {{"--verbose", "--version"}, Version, "--verbose", {}},
        {{"a.mp3", "--verbose", "--quiet"}, UnknownOption, "--verbose", {"a.mp3"}},
        // A name that starts with one dash is a name; after "--", every one is.
        {{"-x.mp3", "-"}, Run, "", {"-x.mp3", "-"}},
        {{"--", "--help", "--"}, Run, "", {"--help", "--"}},
        {{"a", "--", "-h"}, Run, "", {"a", "-h"}},
    };
    for (const TCase& C : Cases) {
        const TCommandLine Line = ReadCommandLine(C.Arguments);
        const std::string Given = testing::PrintToString(C.Arguments);
        EXPECT_EQ(Line.Ask, C.Ask) << Given;
        EXPECT_EQ(Line.UnknownOption, C.UnknownOption) << Given;
        EXPECT_EQ(Line.Files, C.Files) << Given;
    }
}

TEST(ScreenPlacement, AWindowIsMovedTheLeastToStandInsideTheScreen) {
    struct TCase {
        QRect Frame, Available;
        QPoint Expected;
    } Cases[] = {
        {{10, 10, 100, 100}, {0, 0, 640, 512}, {10, 10}},
        {{600, 10, 100, 100}, {0, 0, 640, 512}, {540, 10}},
        {{10, 480, 100, 100}, {0, 0, 640, 512}, {10, 412}},
        {{-50, -20, 100, 100}, {0, 0, 640, 512}, {0, 0}},
        {{10, 0, 100, 100}, {0, 30, 640, 482}, {10, 30}},
        {{1300, 10, 100, 100}, {1280, 0, 1280, 1024}, {1300, 10}},
        // Larger than the screen: its title bar and first controls stay on it.
        {{300, 200, 1000, 900}, {0, 0, 640, 512}, {0, 0}},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(PlaceInside(C.Frame, C.Available), C.Expected)
            << C.Frame.x() << "," << C.Frame.y() << " in " << C.Available.width();
}
