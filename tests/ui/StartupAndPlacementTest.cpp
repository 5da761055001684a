// What the program takes from outside at start: the files a file manager
// names, and the screen it has to fit on.

#include "DisplayText.h"
#include "ScreenPlacement.h"
#include "StartupFiles.h"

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
