/*
 * Runs FindFiles on real folder trees, each built in a temporary directory by the fixture's
 * helpers, which need a parent folder made before what goes into it. The order of a listing
 * depends on the file system, so expected paths are either put in the order readdir gives or
 * sorted together with the result. The case of a folder without permissions searches in a forked
 * child and brings the paths back through a pipe, one to a line.
 */
#include "search/FolderSearch.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using Strings = std::vector<std::string>;

namespace {

// The names of Dir in the order the file system lists them.
Strings ListedOrder(const std::string& Dir) {
    Strings Names;
    DIR* D = ::opendir(Dir.c_str());
    while (const dirent* E = ::readdir(D))
        Names.emplace_back(E->d_name);
    ::closedir(D);
    return Names;
}

// Sorts by position in the listing, so a name that is not in Dir would go last. The folder is put
// in front only afterwards, because the listing holds bare names.
Strings InListedOrder(const std::string& Dir, Strings Names) {
    const Strings Order = ListedOrder(Dir);
    std::sort(Names.begin(), Names.end(), [&](const auto& A, const auto& B) {
        return std::find(Order.begin(), Order.end(), A) < std::find(Order.begin(), Order.end(), B);
    });
    for (auto& Name : Names)
        Name = Dir + "/" + Name;
    return Names;
}

class FolderSearchTest : public testing::Test {
protected:
    TTempDir Dir;
    void Make(const std::string& Name) { WriteBytes(Dir / Name, "x"); }
    void MakeDir(const std::string& Name) { ASSERT_EQ(::mkdir((Dir / Name).c_str(), 0755), 0); }
};

} // namespace

TEST_F(FolderSearchTest, OwnFilesFirstThenSubfoldersDepthFirst) {
    for (const char* Name : {"a.mp3", "B.MP3", "c.wma", "e.Mp3", "song.mp3.bak", "song.mp", ".mp3"})
        Make(Name);
    MakeDir("sub");
    Make("sub/d.mp3");
    MakeDir("sub/deeper");
    Make("sub/deeper/f.mp3");
    MakeDir("sub2");
    Make("sub2/g.MP3");
    MakeDir("folder.mp3"); // a folder is never listed as a file

    Strings Expected = InListedOrder(Dir.Path(), {"a.mp3", "B.MP3", "e.Mp3", ".mp3"});
    // folder.mp3 is walked like the other subfolders but is empty, so it adds no path.
    for (const std::string& Sub : InListedOrder(Dir.Path(), {"sub", "sub2", "folder.mp3"})) {
        if (Sub == Dir / "sub") {
            Expected.push_back(Sub + "/d.mp3");
            Expected.push_back(Sub + "/deeper/f.mp3");
        } else if (Sub == Dir / "sub2") {
            Expected.push_back(Sub + "/g.MP3");
        }
    }
    EXPECT_EQ(FindFiles(Dir.Path(), ".mp3"), Expected);
    EXPECT_EQ(FindFiles(Dir.Path() + "/", ".mp3"), Expected) << "a trailing slash is not doubled";
}

TEST_F(FolderSearchTest, SurvivesLinkLoopsFifosAndNamesThatAreNotUtf8) {
    MakeDir("sub");
    // Both links lead back to the top folder, so a search that followed them would find real.mp3
    // again and again by ever longer paths.
    ASSERT_EQ(::symlink("..", (Dir / "sub/loop").c_str()), 0);
    ASSERT_EQ(::symlink(Dir.Path().c_str(), (Dir / "sub/loop2.mp3").c_str()), 0);
    Make("sub/real.mp3");
    ASSERT_EQ(::symlink((Dir / "sub/real.mp3").c_str(), (Dir / "link.mp3").c_str()), 0);
    // Opening a FIFO for reading waits for a writer, so x.mp3 has to be found by its name without
    // being opened.
    ASSERT_EQ(::mkfifo((Dir / "x.mp3").c_str(), 0644), 0);
    Make("Caf\xE9.mp3");

    Strings Found = FindFiles(Dir.Path(), ".mp3");
    std::sort(Found.begin(), Found.end());
    Strings Expected{Dir / "Caf\xE9.mp3", Dir / "link.mp3", Dir / "sub/real.mp3", Dir / "x.mp3"};
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Found, Expected);
}

TEST_F(FolderSearchTest, AFolderThatCannotBeListedAddsNothing) {
    MakeDir("open");
    Make("open/a.mp3");
    MakeDir("closed");
    Make("closed/b.mp3");
    ::chmod(Dir.Path().c_str(), 0755);
    ::chmod((Dir / "closed").c_str(), 0);
    EXPECT_EQ(FindFiles(Dir / "missing", ".mp3"), Strings{});

    // Root lists any folder; the search runs in a child that gives root up.
    int Pipe[2];
    ASSERT_EQ(::pipe(Pipe), 0);
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::close(Pipe[0]);
        // The group goes first, since a process that has given up root may no longer change it.
        // Exit code 2 makes the parent's check of the status fail.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        std::string Out;
        for (const auto& Path : FindFiles(Dir.Path(), ".mp3"))
            Out += Path + "\n";
        (void)!::write(Pipe[1], Out.data(), Out.size());
        ::_exit(0);
    }
    ::close(Pipe[1]);
    std::string Out;
    char Buffer[4096];
    // Ends when no write end is open any more, which is why the parent closed its own first.
    // Reading comes before waitpid, as a child facing a full pipe would otherwise never exit.
    for (ssize_t N; (N = ::read(Pipe[0], Buffer, sizeof Buffer)) > 0;)
        Out.append(Buffer, static_cast<std::size_t>(N));
    ::close(Pipe[0]);
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    EXPECT_EQ(Out, Dir / "open/a.mp3" + "\n");
}

// A folder whose path is longer than the system opens is not searched, and
// is named, so that the files below it are not lost from view unsaid.
TEST_F(FolderSearchTest, AFolderDeeperThanThePathLimitIsNamed) {
    Make("top.mp3");
    const TDeepFolders Deep(Dir.Path(), "deep.mp3");
    ASSERT_FALSE(Deep.FirstTooLong.empty());
    Strings TooLong;
    const Strings Found = FindFiles(Dir.Path(), ".mp3", {}, &TooLong);
    EXPECT_EQ(TooLong, Strings{Deep.FirstTooLong});
    EXPECT_EQ(Found.front(), Dir / "top.mp3");
    // PATH_MAX counts the closing zero, so the longest path that can be opened has PATH_MAX - 1
    // characters.
    for (const std::string& File : Found)
        EXPECT_LT(File.size(), std::size_t{PATH_MAX});
    EXPECT_GT(Found.size(), 10u);
}
