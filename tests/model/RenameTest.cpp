/*
 * Checks a rename that refuses a taken name, on real files in a temporary folder of each test's
 * own. The result is a bool, with EEXIST in errno when the target is taken. The files are read
 * back afterwards to show what moved and what stayed.
 */
#include "TestFiles.h"
#include "door/RenameNoReplace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

TEST(RenameNoReplace, MovesToAFreeName) {
    TTempDir Dir;
    WriteBytes(Dir / "a.mp3", "A");
    ASSERT_TRUE(RenameNoReplace(Dir / "a.mp3", Dir / "b.mp3"));
    EXPECT_FALSE(FileExists(Dir / "a.mp3"));
    EXPECT_EQ(ReadBytes(Dir / "b.mp3"), "A");
}

TEST(RenameNoReplace, NeverReplacesAnExistingFile) {
    TTempDir Dir;
    WriteBytes(Dir / "a.mp3", "A");
    WriteBytes(Dir / "b.mp3", "B");
    EXPECT_FALSE(RenameNoReplace(Dir / "a.mp3", Dir / "b.mp3"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(ReadBytes(Dir / "a.mp3"), "A");
    EXPECT_EQ(ReadBytes(Dir / "b.mp3"), "B");
    // A check that follows links would find nothing behind this name, and the rename would then
    // replace the link itself.
    ASSERT_EQ(::symlink("nowhere", (Dir / "c.mp3").c_str()), 0);
    EXPECT_FALSE(RenameNoReplace(Dir / "a.mp3", Dir / "c.mp3")) << "a dangling link is a name too";
}

TEST(RenameNoReplace, FailsForAMissingSourceOrFolder) {
    TTempDir Dir;
    EXPECT_FALSE(RenameNoReplace(Dir / "missing.mp3", Dir / "b.mp3"));
    WriteBytes(Dir / "a.mp3", "A");
    EXPECT_FALSE(RenameNoReplace(Dir / "a.mp3", Dir / "no/such/b.mp3"));
    EXPECT_EQ(ReadBytes(Dir / "a.mp3"), "A");
}

// rename() between two links of one file does nothing and reports success:
// only a change of letter case may go ahead onto the same file.
TEST(RenameNoReplace, AnotherLinkOfTheSameFileIsATakenName) {
    TTempDir Dir;
    WriteBytes(Dir / "a.mp3", "A");
    ASSERT_EQ(::link((Dir / "a.mp3").c_str(), (Dir / "b.mp3").c_str()), 0);
    // All three names now share one file, so being the same file and differing in letter case
    // alone do not make "A.mp3" free.
    ASSERT_EQ(::link((Dir / "a.mp3").c_str(), (Dir / "A.mp3").c_str()), 0);
    for (const char* Target : {"b.mp3", "A.mp3"}) {
        // Cleared so that an EEXIST left by the round before cannot satisfy the check.
        errno = 0;
        EXPECT_FALSE(RenameNoReplace(Dir / "a.mp3", Dir / Target)) << Target;
        EXPECT_EQ(errno, EEXIST) << Target;
    }
    for (const char* Name : {"a.mp3", "b.mp3", "A.mp3"})
        EXPECT_EQ(ReadBytes(Dir / Name), "A") << Name << " stays";
}
