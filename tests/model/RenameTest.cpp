#include "FileAccess.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>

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
