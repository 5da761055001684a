// Many tag reads in flight give exactly what one read after another gives,
// whatever the files are; both ways run on every machine.

#include "door/TagReads.h"
#include "MediaInfoList.h"
#include "TestFiles.h"
#include "door/AccessByMode.h"
#include "door/FaultInjection.h"
#include "door/FileHandle.h"
#include "tags/TagFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

class TagReadsTest : public testing::TestWithParam<TTagReads> {
protected:
    void SetUp() override {
        // Where the kernel refuses io_uring, "Together" would compare the
        // one-by-one reads with themselves.
        if (GetParam() == TTagReads::Together && !TagReadsCanGoTogether())
            GTEST_SKIP() << "io_uring is not available here";
        UseTagReads(GetParam());
    }
    void TearDown() override { UseTagReads(TTagReads::Fastest); }
    TTempDir Dir;
};

std::string Bytes(const TID3v1Tag& Tag) {
    return std::string(reinterpret_cast<const char*>(&Tag), sizeof Tag);
}

} // namespace

TEST_P(TagReadsTest, EveryKindOfPathReadsAsOneReadAtATimeReadsIt) {
    std::vector<std::string> Paths;
    auto File = [&](const std::string& Name, const std::string& Content) {
        WriteBytes(Dir / Name, Content);
        Paths.push_back(Dir / Name);
    };
    // Enough files for several groups in flight, of every kind.
    for (int I = 0; I < 150; ++I) {
        switch (I % 6) {
        case 0:
            File(std::to_string(I) + ".mp3",
                 std::string(300 + I, 'a') + TagBytes("  T" + std::to_string(I), "A ", "B"));
            break;
        case 1:
            File(std::to_string(I) + ".mp3", std::string(1000 + I, '\x55'));
            break;
        case 2:
            File(std::to_string(I) + ".mp3", std::string(static_cast<std::size_t>(I % 128), 'x'));
            break;
        case 3:
            Paths.push_back(Dir / ("missing" + std::to_string(I) + ".mp3"));
            break;
        case 4:
            ASSERT_EQ(::mkfifo((Dir / (std::to_string(I) + ".mp3")).c_str(), 0644), 0);
            Paths.push_back(Dir / (std::to_string(I) + ".mp3"));
            break;
        default:
            ASSERT_EQ(::mkdir((Dir / (std::to_string(I) + ".mp3")).c_str(), 0755), 0);
            Paths.push_back(Dir / (std::to_string(I) + ".mp3"));
            break;
        }
    }
    ASSERT_EQ(::symlink(Paths[0].c_str(), (Dir / "link.mp3").c_str()), 0);
    Paths.push_back(Dir / "link.mp3");
    ASSERT_EQ(::symlink("nowhere", (Dir / "dangling.mp3").c_str()), 0);
    Paths.push_back(Dir / "dangling.mp3");
    File("empty.mp3", "");
    // A path the kernel will not take at all, amid the others.
    Paths.insert(Paths.begin() + 70, Dir / (std::string(5000, 'p') + ".mp3"));

    std::vector<TTagRead> Got(Paths.size());
    std::vector<std::size_t> Order;
    ReadID3v1Tags(
        Paths.size(), [&](std::size_t I) -> const std::string& { return Paths[I]; },
        [&](std::size_t I, const TTagRead& Read) {
            Order.push_back(I);
            Got[I] = Read;
        });
    ASSERT_EQ(Order.size(), Paths.size());
    for (std::size_t I = 0; I < Paths.size(); ++I) {
        EXPECT_EQ(Order[I], I) << "in order";
        const TTagRead One = ReadTagAndIdentity(Paths[I]);
        EXPECT_EQ(Bytes(Got[I].Tag), Bytes(One.Tag)) << Paths[I];
        // The file as it was read, and why it was not: the same both ways.
        EXPECT_EQ(Got[I].Error, One.Error) << Paths[I];
        EXPECT_TRUE(Got[I].Identity.Type == One.Identity.Type &&
                    (!One.Identity.Known() || Got[I].Identity.Unchanged(One.Identity)))
            << Paths[I];
    }
}

// Files read before and read again: those unchanged since before the
// earlier reads keep their bytes without a read; any other reads as a
// first read would.
TEST_P(TagReadsTest, AFileReadAgainKeepsWhatItHeldOnlyWhileItShowsUnchanged) {
    std::vector<std::string> Paths;
    for (int I = 0; I < 100; ++I) {
        Paths.push_back(Dir / (std::to_string(I) + ".mp3"));
        WriteBytes(Paths.back(),
                   std::string(300, 'a') + TagBytes("T" + std::to_string(I), "A", "B"));
    }
    std::vector<TTagRead> Before(Paths.size());
    const auto PathOf = [&](std::size_t I) -> const std::string& { return Paths[I]; };
    ReadID3v1Tags(Paths.size(), PathOf,
                  [&](std::size_t I, const TTagRead& Read) { Before[I] = Read; });
    // Another program changes some: a tag grown, a file put in another's
    // place, a folder where a file was. The rest are as read.
    WriteBytes(Paths[10], std::string(300, 'a') + TagBytes("Grown", "A", "B") + "x");
    WriteBytes(Dir / "other", std::string(300, 'b') + TagBytes("Other", "A", "B"));
    ASSERT_EQ(::rename((Dir / "other").c_str(), Paths[70].c_str()), 0);
    ASSERT_EQ(::unlink(Paths[90].c_str()), 0);
    ASSERT_EQ(::mkdir(Paths[90].c_str(), 0755), 0);
    // Reads that began after every change but these: a file system's
    // clock is not asked to run backwards in a test.
    TReadAgain Again;
    ::clock_gettime(CLOCK_REALTIME, &Again.Since);
    Again.Since.tv_sec += 10;
    Again.Earlier = [&](std::size_t I, TEarlierRead& Read) {
        Read.Identity = Before[I].Identity;
        Read.End = Before[I].End;
        return Before[I].Error == 0;
    };
    std::vector<TTagRead> Got(Paths.size());
    const TFaultScope Count(TFaultPlan(UINT64_MAX));
    ReadID3v1Tags(
        Paths.size(), PathOf, [&](std::size_t I, const TTagRead& Read) { Got[I] = Read; }, &Again);
    // A look at each file, and a full read of the three changed.
    EXPECT_LT(Count.Calls(), Paths.size() + 3 * 4 + 8);
    for (std::size_t I = 0; I < Paths.size(); ++I) {
        const TTagRead One = ReadTagAndIdentity(Paths[I]);
        EXPECT_EQ(Bytes(Got[I].Tag), Bytes(One.Tag)) << Paths[I];
        EXPECT_EQ(Bytes(Got[I].End), Bytes(One.End)) << Paths[I];
        EXPECT_EQ(Got[I].Error, One.Error) << Paths[I];
        EXPECT_TRUE(Got[I].Identity.Type == One.Identity.Type &&
                    (!One.Identity.Known() || Got[I].Identity.Unchanged(One.Identity)))
            << Paths[I];
    }
    EXPECT_EQ(Got[90].Error, EINVAL) << "a folder now";
}

// A tagger that puts a file's time back after writing hides the write from
// the size and time, never from the change time the kernel keeps.
TEST(TagReadsAgain, ARefreshReadsAnewATagRewrittenWithItsSizeAndTimeAsTheyWere) {
    TTempDir Dir;
    std::vector<std::string> Paths;
    for (int I = 0; I < 10; ++I) {
        Paths.push_back(Dir / (std::to_string(I) + ".mp3"));
        WriteBytes(Paths.back(), std::string(300, 'a') + TagBytes("Old", "A", "B"));
    }
    struct statfs Disk;
    ASSERT_EQ(::statfs(Dir.Path().c_str(), &Disk), 0);
    if (!KeepsChangeTimeOn(Disk))
        GTEST_SKIP() << "the temporary folder's file system keeps no change time of its own";
    // An entry never read comes first, another name of the first file:
    // each file read again is held against its own entry's earlier read.
    const std::string Other = Dir / "other.wma";
    ASSERT_EQ(::symlink(Paths[0].c_str(), Other.c_str()), 0);
    // Long enough before the list's reads for the change time to tell.
    ::sleep(3);
    TMediaInfoList List;
    std::vector<std::string> Listed = {Other};
    Listed.insert(Listed.end(), Paths.begin(), Paths.end());
    List.AddFiles(Listed);
    List.RefreshAll();
    ASSERT_EQ(List.Count(), 11);
    EXPECT_EQ(TagFieldView(List.GetItem(1)->Tag().Title), "Old");
    List.Delete(0);
    struct stat Was;
    ASSERT_EQ(::stat(Paths[3].c_str(), &Was), 0);
    WriteBytes(Paths[3], std::string(300, 'a') + TagBytes("New", "A", "B"));
    const timespec Times[2] = {Was.st_atim, Was.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, Paths[3].c_str(), Times, 0), 0);
    ASSERT_TRUE(List.GetItem(3)->Identity().Unchanged(IdentityAt(Paths[3])));
    std::uint64_t Calls = 0;
    {
        const TFaultScope Count(TFaultPlan(UINT64_MAX));
        List.RefreshAll();
        Calls = Count.Calls();
    }
    EXPECT_EQ(TagFieldView(List.GetItem(3)->Tag().Title), "New");
    EXPECT_EQ(TagFieldView(List.GetItem(4)->Tag().Title), "Old");
    // The nine others were looked at, not read.
    EXPECT_LT(Calls, 10u + 4u + 8u);
}

TEST_P(TagReadsTest, AListLoadsAndRefreshesWithTheSameEntriesStatusesAndBytes) {
    std::vector<std::string> Paths;
    for (int I = 0; I < 40; ++I) {
        const std::string Name = std::to_string(I) + (I % 5 == 0   ? ".wma"
                                                      : I % 7 == 0 ? ".txt"
                                                                   : ".mp3");
        WriteBytes(Dir / Name,
                   std::string(200, 'z') + (I % 3 ? TagBytes("T", I % 2 ? "A" : "", "B") : ""));
        Paths.push_back(Dir / Name);
    }
    TMediaInfoList List;
    int Calls = 0;
    List.AddFiles(Paths, [&](std::int32_t Done, std::int32_t Total) {
        ++Calls;
        EXPECT_LE(Done, Total);
    });
    ASSERT_EQ(List.Count(), 40 - 4); // the four ".txt" files are not listed
    EXPECT_EQ(Calls, List.Count());
    for (int I = 0; I < List.Count(); ++I) {
        TMediaInfo One;
        One.SetFileName(List.GetItem(I)->FileName());
        EXPECT_EQ(List.GetItem(I)->Status(), One.Status()) << One.FileName();
        EXPECT_EQ(Bytes(List.GetItem(I)->Tag()), Bytes(One.Tag())) << One.FileName();
    }
    // The ".wma" files are never read, whatever their last bytes hold.
    WriteBytes(Dir / "0.wma", std::string(200, 'z') + TagBytes("T", "A", "B"));
    for (int I = 1; I < 40; I += 3)
        WriteBytes(Paths[static_cast<std::size_t>(I)], std::string(200, 'z'));
    List.RefreshAll();
    for (int I = 0; I < List.Count(); ++I) {
        TMediaInfo One;
        One.SetFileName(List.GetItem(I)->FileName());
        EXPECT_EQ(List.GetItem(I)->Status(), One.Status()) << One.FileName();
        EXPECT_EQ(Bytes(List.GetItem(I)->Tag()), Bytes(One.Tag())) << One.FileName();
    }
    EXPECT_EQ(List.GetItem(0)->Status(), msNoTag);
}

TEST_P(TagReadsTest, AFaultAtAnyCallGivesEachFileItsRecordOrItsError) {
    std::vector<std::string> Paths;
    for (int I = 0; I < 24; ++I) {
        Paths.push_back(Dir / (std::to_string(I) + ".mp3"));
        if (I % 6 != 5)
            WriteBytes(Paths.back(),
                       std::string(150 + I, 'a') + TagBytes(std::to_string(I), "A", "B"));
    }
    std::vector<TTagRead> Right(Paths.size());
    for (std::size_t I = 0; I < Paths.size(); ++I)
        Right[I] = ReadTagAndIdentity(Paths[I]);
    const auto PathOf = [&](std::size_t I) -> const std::string& { return Paths[I]; };
    for (const TFault Kind : {TFault::Fail, TFault::FailAfterDone}) {
        int Hit = 0;
        for (std::uint64_t At = 1;; ++At) {
            SCOPED_TRACE("call " + std::to_string(At));
            std::vector<TTagRead> Got(Paths.size());
            const TFaultScope Fault({At, Kind, EIO});
            ReadID3v1Tags(Paths.size(), PathOf,
                          [&](std::size_t I, const TTagRead& Read) { Got[I] = Read; });
            if (!Fault.Hit())
                break;
            ++Hit;
            // A fault never passes for a record: each file reads as it is,
            // or says it could not be read.
            for (std::size_t I = 0; I < Paths.size(); ++I)
                if (Got[I].Error == 0) {
                    EXPECT_EQ(Right[I].Error, 0) << Paths[I];
                    EXPECT_EQ(Bytes(Got[I].Tag), Bytes(Right[I].Tag)) << Paths[I];
                }
            if (testing::Test::HasFailure())
                return;
        }
        // Every call of the ring (a look, an open, a read, a close for each
        // file) and of the plain way was met.
        EXPECT_GE(Hit, static_cast<int>(Paths.size()) * 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, TagReadsTest,
                         testing::Values(TTagReads::Together, TTagReads::OneByOne,
                                         TTagReads::Fastest),
                         [](const testing::TestParamInfo<TTagReads>& Info) {
                             return Info.param == TTagReads::Together   ? "Together"
                                    : Info.param == TTagReads::OneByOne ? "OneByOne"
                                                                        : "Fastest";
                         });
