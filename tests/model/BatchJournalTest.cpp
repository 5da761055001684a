#include "BatchJournal.h"
#include "FileAccess.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TID3v1Tag Tag(const char* Title) {
    TID3v1Tag T = EmptyID3v1Tag();
    StrToTagField(Title, T.Title);
    return T;
}

} // namespace

TEST(BatchJournal, UndoesAChainOfRenamesLastFirst) {
    TTempDir Dir;
    const std::string X = std::string(200, 'x') + "TAG" + std::string(125, 'x');
    const std::string Z = std::string(200, 'z') + "TAG" + std::string(125, 'z');
    WriteBytes(Dir / "x.mp3", X);
    WriteBytes(Dir / "z.mp3", Z);
    TID3v1Tag TagX, TagZ;
    ReadID3v1Tag(Dir / "x.mp3", TagX);
    ReadID3v1Tag(Dir / "z.mp3", TagZ);
    TBatchJournal Journal;
    Journal.Begin({Dir / "x.mp3", Dir / "z.mp3"});
    // z takes the name that x has just given up.
    ASSERT_TRUE(RenameNoReplace(Dir / "x.mp3", Dir / "y.mp3"));
    Journal.AddRename(Dir / "x.mp3", Dir / "y.mp3", TagX);
    ASSERT_TRUE(RenameNoReplace(Dir / "z.mp3", Dir / "x.mp3"));
    Journal.AddRename(Dir / "z.mp3", Dir / "x.mp3", TagZ);

    const auto Count = Journal.Undo();
    EXPECT_EQ(Count.Undone, 2);
    EXPECT_EQ(Count.Failed, 0);
    EXPECT_EQ(ReadBytes(Dir / "x.mp3"), X);
    EXPECT_EQ(ReadBytes(Dir / "z.mp3"), Z);
    EXPECT_FALSE(FileExists(Dir / "y.mp3"));
    EXPECT_FALSE(Journal.HasChanges());
    EXPECT_EQ(Journal.ListBefore().size(), 2u);
}

TEST(BatchJournal, AListAfterAPartialUndoNamesEachFileWhereItIs) {
    TTempDir Dir;
    for (const char* Name : {"x.mp3", "z.mp3", "kept.mp3"})
        WriteBytes(Dir / Name, std::string(200, 'a') + TagBytes(Name, "", "", "", "", 1));
    TBatchJournal Journal;
    Journal.Begin({Dir / "x.mp3", Dir / "kept.mp3", Dir / "z.mp3"});
    for (const auto& [From, To] : {std::pair{"x.mp3", "y.mp3"}, std::pair{"z.mp3", "x.mp3"}}) {
        TID3v1Tag Read;
        ReadID3v1Tag(Dir / From, Read);
        ASSERT_TRUE(RenameNoReplace(Dir / From, Dir / To));
        Journal.AddRename(Dir / From, Dir / To, Read);
    }
    // Another program retags the file now at x.mp3: it stays there, and so
    // x.mp3 is not free for the file now at y.mp3 either.
    WriteID3v1Tag(Dir / "x.mp3", Tag("edited later"));

    const auto Count = Journal.Undo();
    EXPECT_EQ(Count.Failed, 2);
    EXPECT_EQ(Journal.ListBefore(),
              (std::vector<std::string>{Dir / "y.mp3", Dir / "kept.mp3", Dir / "x.mp3"}));
}

TEST(BatchJournal, UndoesTagWritesOnlyWhileTheFileIsAsTheBatchLeftIt) {
    TTempDir Dir;
    const std::string Audio(300, 'a');
    const std::string Old = std::string("TAG") + std::string(125, 'o');
    WriteBytes(Dir / "over.mp3", Audio + Old);
    WriteBytes(Dir / "app.mp3", Audio);
    WriteBytes(Dir / "touched.mp3", Audio);
    TBatchJournal Journal;
    Journal.Begin({});
    for (const char* Name : {"over.mp3", "app.mp3", "touched.mp3"})
        Journal.AddTagSave(Dir / Name, SaveID3v1Tag(Dir / Name, Tag(Name)), Tag(Name));
    WriteID3v1Tag(Dir / "touched.mp3", Tag("edited later"));

    const auto Count = Journal.Undo();
    EXPECT_EQ(Count.Undone, 2);
    EXPECT_EQ(Count.Failed, 1);
    EXPECT_EQ(ReadBytes(Dir / "over.mp3"), Audio + Old);
    EXPECT_EQ(ReadBytes(Dir / "app.mp3"), Audio);
    EXPECT_EQ(FileSize(Dir / "touched.mp3"), static_cast<std::int64_t>(Audio.size() + 128));
}
